/*
 * Tests the eight-way grid path finder, first on small hand-drawn maps and then against a plain
 * Dijkstra search on random grids. The drawn maps fix the rules one at a time: cheapest cost, no
 * corner cutting, solid starts and goals, partial paths and the edges of the region. The random
 * test then checks that the same rules hold together. Paths are mostly compared by cost and end
 * cell, because several different paths can be equally cheap.
 */
#include "engine/core/grid_path_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/pcg32.h"

namespace {

using Cell = GridPathFinder::Cell;

// A grid drawn as text: '#' solid, 'S' start, 'G' goal, 's' a solid start, 'g' a solid goal.
struct Drawn {
    GridPathFinder finder;
    Cell start, goal;
};

// The region starts at (0, 0), so a character's column and row are its cell. Width comes from the
// first row, so there must be at least one and all should be equally long. A map without a start
// or goal mark leaves that cell as Cell's default.
Drawn draw(const std::vector<std::string>& rows) {
    Drawn d;
    d.finder.setup(0, 0, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), Vector2(32, 32));
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
            char c = rows[y][x];
            if (c == '#' || c == 's' || c == 'g') d.finder.set_solid(Cell{x, y});
            if (c == 'S' || c == 's') d.start = Cell{x, y};
            if (c == 'G' || c == 'g') d.goal = Cell{x, y};
        }
    }
    return d;
}

// A straight step costs 1 and a diagonal one the square root of 2. The checks inside fail the
// calling test if two neighbours in the path are more than one cell apart. A path of one cell or
// none costs 0.
double cost_of(const std::vector<Cell>& path) {
    double cost = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        int dx = std::abs(path[i].x - path[i - 1].x), dy = std::abs(path[i].y - path[i - 1].y);
        EXPECT_LE(dx, 1);
        EXPECT_LE(dy, 1);
        cost += (dx && dy) ? std::sqrt(2.0) : 1.0;
    }
    return cost;
}

}  // namespace

TEST(GridPathFinder, FindsTheCheapestEightWayPath) {
    Drawn d = draw({
        "S.........",
        "..........",
        "..........",
        ".........G",
    });
    auto path = d.finder.get_id_path(d.start, d.goal);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), d.start);
    EXPECT_EQ(path.back(), d.goal);
    // The goal is 9 columns and 3 rows away: 3 diagonal steps cover the rows and 6 straight ones
    // the rest, about 10.24.
    EXPECT_NEAR(cost_of(path), 3 * std::sqrt(2.0) + 6, 1e-9);
}

TEST(GridPathFinder, NeverCutsACornerBesideASolidCell) {
    struct Row {
        std::vector<std::string> grid;
        // Counts the start and the goal too, so one diagonal step is 2 cells; 0 means no path.
        size_t cells;
    };
    const Row rows[] = {
        {{"S.", ".G"}, 2},  // both sides open: one diagonal step
        {{"S#", ".G"}, 3},  // one side solid: around the corner
        {{"S.", "#G"}, 3},
        {{"S#", "#G"}, 0},  // both solid: no way through the gap
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.grid[0] + "/" + r.grid[1]);
        Drawn d = draw(r.grid);
        EXPECT_EQ(d.finder.get_id_path(d.start, d.goal).size(), r.cells);
    }
}

TEST(GridPathFinder, LeavesASolidStartButNeverEntersASolidCell) {
    Drawn d = draw({
        "s.#.",
        "..#G",
        "....",
    });
    auto path = d.finder.get_id_path(d.start, d.goal);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), d.start);
    EXPECT_EQ(path.back(), d.goal);
    // Starts at 1 because the first cell is the solid start, which may be left but not entered.
    for (size_t i = 1; i < path.size(); ++i) EXPECT_FALSE(d.finder.is_solid(path[i]));
    // One diagonal and one straight step reach (1, 2). Three more straight steps go under the wall
    // through (2, 2) and (3, 2) up to (3, 1), since a diagonal there would brush the solid cell
    // (2, 1).
    EXPECT_NEAR(cost_of(path), 4 + std::sqrt(2.0), 1e-9);  // the wall's corner is walked round, not cut
}

TEST(GridPathFinder, UnreachableGoalGivesPartialPathOrNothing) {
    // The goal is walled in: the nearest reachable cells by the estimate are (3, 6) and (0, 3) and (6, 3),
    // all 3 cells away; (3, 6) is the cheapest from the start.
    Drawn d = draw({
        ".......",
        ".#####.",
        ".#...#.",
        ".#.G.#.",
        ".#...#.",
        ".#####.",
        ".S.....",
    });
    EXPECT_TRUE(d.finder.get_id_path(d.start, d.goal, false).empty());
    auto partial = d.finder.get_id_path(d.start, d.goal, true);
    ASSERT_FALSE(partial.empty());
    EXPECT_EQ(partial.front(), d.start);
    // From the start at (1, 6), the cell (3, 6) costs 2, while (0, 3) costs 4 because the wall's
    // corner blocks the diagonal.
    EXPECT_EQ(partial.back(), (Cell{3, 6}));

    Drawn solid_goal = draw({
        "S...",
        "...g",
    });
    EXPECT_TRUE(solid_goal.finder.get_id_path(solid_goal.start, solid_goal.goal).empty());
    auto near = solid_goal.finder.get_id_path(solid_goal.start, solid_goal.goal, true);
    ASSERT_FALSE(near.empty());
    // Both (2, 1) and (3, 0) lie one cell from the solid goal, so the test fixes the distance and
    // not the cell.
    EXPECT_NEAR(std::hypot(near.back().x - 3, near.back().y - 1), 1.0, 1e-9);
}

TEST(GridPathFinder, EdgeCasesOfStartEndAndRegion) {
    GridPathFinder f;
    // Covers x from -127 to 126 and y from -83 to 82. The calls below step just past these edges:
    // -128 is one column too far left, 83 one row too low and 127 one column too far right.
    f.setup(-127, -83, 254, 166, Vector2(32, 32));
    f.set_solid(Cell{5, 5});
    // Equal ends give that one cell, even when it is solid.
    EXPECT_EQ(f.get_id_path(Cell{5, 5}, Cell{5, 5}), (std::vector<Cell>{Cell{5, 5}}));
    // An end outside the region gives nothing, even when a partial path is allowed.
    EXPECT_TRUE(f.get_id_path(Cell{-128, 0}, Cell{0, 0}, true).empty());
    EXPECT_TRUE(f.get_id_path(Cell{0, 0}, Cell{126, 83}, true).empty());
    EXPECT_TRUE(f.is_solid(Cell{127, 0}));  // outside reads as solid
    // Clearing a cell outside the region has no effect, so it still reads as solid.
    f.set_solid(Cell{127, 0}, false);
    EXPECT_TRUE(f.is_solid(Cell{127, 0}));
    auto points = f.get_point_path(Cell{-127, -83}, Cell{-126, -83});
    // A point is the cell times the cell size, with no half-cell offset: -127 * 32 = -4064 and -83
    // * 32 = -2656.
    EXPECT_EQ(points, (std::vector<Vector2>{Vector2(-4064, -2656), Vector2(-4032, -2656)}));
    f.set_solid(Cell{5, 5}, false);
    EXPECT_FALSE(f.is_solid(Cell{5, 5}));
    // A search after many others still works from a clean slate.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(f.get_id_path(Cell{0, 0}, Cell{3, 0}).size(), 4u);
}

namespace {

// Plain Dijkstra over the same moves, for checking costs and partial ends on random grids.
struct Reference {
    std::vector<double> cost;  // -1 where unreachable
};

// Returns the cost from `from` to every cell, indexed row by row from the region's corner. The
// queue is a plain vector searched for its minimum at each step, which is slow but easy to trust
// on grids this small.
Reference dijkstra(const GridPathFinder& f, Cell from) {
    const int w = f.get_width(), h = f.get_height();
    Reference r{std::vector<double>(static_cast<size_t>(w * h), -1.0)};
    auto open = [&](int x, int y) { return !f.is_solid(Cell{x, y}); };
    std::vector<bool> done(static_cast<size_t>(w * h), false);
    std::vector<std::pair<double, int>> queue{
        {0.0, (from.y - f.get_region_y()) * w + from.x - f.get_region_x()}};
    r.cost[static_cast<size_t>(queue[0].second)] = 0.0;
    while (!queue.empty()) {
        auto it = std::min_element(queue.begin(), queue.end());
        auto [c, i] = *it;
        queue.erase(it);
        // A cell is queued again whenever a cheaper way to it turns up, so older entries for it
        // are skipped here.
        if (done[static_cast<size_t>(i)]) continue;
        done[static_cast<size_t>(i)] = true;
        int x = f.get_region_x() + i % w, y = f.get_region_y() + i / w;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                // Cells outside the region read as solid, so this also keeps the index j in
                // bounds. The start itself is not tested, which lets the search leave a solid one.
                if (!open(x + dx, y + dy)) continue;
                // A diagonal needs both cells beside it open, the same rule the finder must keep.
                if (dx && dy && (!open(x + dx, y) || !open(x, y + dy))) continue;
                int j = (y + dy - f.get_region_y()) * w + (x + dx - f.get_region_x());
                double nc = c + ((dx && dy) ? std::sqrt(2.0) : 1.0);
                double& old = r.cost[static_cast<size_t>(j)];
                // The small margin stops rounding differences between equal routes from queuing a
                // cell again.
                if (old < 0 || nc < old - 1e-12) {
                    old = nc;
                    queue.push_back({nc, j});
                }
            }
    }
    return r;
}

}  // namespace

TEST(GridPathFinder, MatchesAPlainSearchOnRandomGrids) {
    // A fixed seed makes a failing round repeat.
    Pcg32 rng(2024);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        GridPathFinder f;
        // Sizes run from 12 by 9 to 18 by 13, and the density below from 0.15 to 0.40. The
        // region's corner at (-3, 2) exposes code that mixes up cells and indices.
        const int w = 12 + round % 7, h = 9 + round % 5;
        f.setup(-3, 2, w, h, Vector2(32, 32));
        double density = 0.15 + 0.05 * (round % 6);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng.randf() < density) f.set_solid(Cell{x - 3, y + 2});
        // The ends are drawn without looking at the grid, so solid starts and solid goals occur as
        // well. Both bounds are inclusive.
        Cell from{static_cast<int>(rng.randi_range(-3, w - 4)), static_cast<int>(rng.randi_range(2, h + 1))};
        Cell to{static_cast<int>(rng.randi_range(-3, w - 4)), static_cast<int>(rng.randi_range(2, h + 1))};
        // With equal ends the finder returns the cell even if it is solid, which the check below
        // would take for an unreachable goal.
        if (from == to) continue;
        Reference ref = dijkstra(f, from);
        auto index = [&](Cell c) { return static_cast<size_t>((c.y - 2) * w + c.x + 3); };
        auto path = f.get_id_path(from, to, true);
        // The start counts as reached at cost 0, so a partial path has at least that cell.
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.front(), from);
        for (size_t i = 1; i < path.size(); ++i) {
            ASSERT_FALSE(f.is_solid(path[i]));
            int dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
            if (dx && dy) {  // never across a corner
                EXPECT_FALSE(f.is_solid(Cell{path[i - 1].x + dx, path[i - 1].y}));
                EXPECT_FALSE(f.is_solid(Cell{path[i - 1].x, path[i - 1].y + dy}));
            }
        }
        double expected_cost;
        if (ref.cost[index(to)] >= 0 && !f.is_solid(to)) {
            EXPECT_EQ(path.back(), to);
            expected_cost = ref.cost[index(to)];
            EXPECT_FALSE(f.get_id_path(from, to, false).empty());
        } else {
            EXPECT_TRUE(f.get_id_path(from, to, false).empty());
            // The end: the reached cell nearest the goal, the cheapest among equally near ones.
            double best_d = 1e9, best_c = 1e9;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    double c = ref.cost[static_cast<size_t>(y * w + x)];
                    if (c < 0) continue;
                    // Here x and y are offsets in the region; -3 and +2 turn them back into cells.
                    double d = std::hypot(x - 3 - to.x, y + 2 - to.y);
                    // A clearly nearer cell wins; at the same distance, within rounding, the
                    // cheaper one does.
                    if (d < best_d - 1e-9 || (std::abs(d - best_d) < 1e-9 && c < best_c)) {
                        best_d = d;
                        best_c = c;
                    }
                }
            // Cells can tie in both distance and cost, so these two numbers are compared and not
            // the end cell itself.
            EXPECT_NEAR(std::hypot(path.back().x - to.x, path.back().y - to.y), best_d, 1e-9);
            expected_cost = best_c;
        }
        EXPECT_NEAR(cost_of(path), expected_cost, 1e-9);
    }
}
