#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/world/nightmare_wave.h"
#include "tests/game/world/route_grid_fixture.h"

namespace {

using Cell = NightmareWave::Cell;

class RouteGridTest : public RouteGridFixture {};

// Whether a route crosses the band x0..x1 between y0 and y1 anywhere along its legs.
bool crosses(const std::vector<Vector2>& route, float x0, float x1, float y0, float y1) {
    for (size_t i = 1; i < route.size(); ++i) {
        const Vector2 a = route[i - 1];
        const Vector2 b = route[i];
        for (int k = 0; k <= 16; ++k) {
            const Vector2 p = a.lerp(b, k / 16.0f);
            if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1) return true;
        }
    }
    return false;
}

bool open_cells_only(NightmareWave* wave, const std::vector<Vector2>& route) {
    for (Vector2 p : route)
        if (wave->is_solid(NightmareWave::nearest_cell(p))) return false;
    return true;
}

}  // namespace

TEST_F(RouteGridTest, WithoutAGridEveryRouteIsTheGoalAlone) {
    trunk(Vector2(100, 0), 20);
    EXPECT_FALSE(wave->has_grid());
    EXPECT_EQ(wave->route_between(Vector2(0, 0), Vector2(400, 30)), std::vector<Vector2>{Vector2(400, 30)});
    // Nothing gathers for a grid that does not exist.
    fence(Vector2(200, 0), Vector2(8, 64));
    EXPECT_EQ(wave->stale_count(), 0u);
}

TEST_F(RouteGridTest, RegionIsTheWorldLessOneCellAndCellsStandForTheirCorners) {
    const Rect2i r = NightmareWave::region();
    EXPECT_EQ(r, Rect2i(-127, -83, 254, 166));
    EXPECT_EQ(r.get_area(), 42164);
    EXPECT_EQ(NightmareWave::cell_point(Cell{3, -2}), Vector2(96, -64));

    struct Row {
        Vector2 point;
        Cell cell;
    };
    const Row rows[] = {
        {Vector2(15.9f, 0), {0, 0}},        {Vector2(16, 16), {1, 1}},  // halves away from zero
        {Vector2(-16, -16), {-1, -1}},      {Vector2(-47.9f, 80), {-1, 3}},
        {Vector2(-9000, 9000), {-127, 82}}, {Vector2(4090, -2680), {126, -83}},  // clamped into the region
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.point.x << "," << row.point.y);
        EXPECT_EQ(NightmareWave::nearest_cell(row.point), row.cell);
    }
}

// A post of radius 4 placed at a distance from the point of cell (10, 10): the world blocks within 26 px
// of the point, structures within 20, and a build-mode preview not at all.
TEST_F(RouteGridTest, CellsCloseToTheWorldOrToStructuresAreSolid) {
    enum Kind { WORLD, FENCE, GHOST };
    struct Row {
        Kind kind;
        float distance;  // from the cell's point to the post's centre
        bool solid;
    };
    const Row rows[] = {
        {WORLD, 0, true},      {WORLD, 29.5f, true}, {WORLD, 30.5f, false}, {FENCE, 23.5f, true},
        {FENCE, 24.5f, false}, {FENCE, 0, true},     {GHOST, 0, false},
    };
    const Cell cell{10, 10};
    const Vector2 point = NightmareWave::cell_point(cell);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.kind << " at " << row.distance);
        // A round post may stand off the axis; a square one is measured along the axis to its near side.
        Node* post = nullptr;
        if (row.kind == WORLD)
            post = trunk(point + Vector2(row.distance, 0).rotated(0.6), 4);
        else
            post = fence(point + Vector2(row.distance, 0), Vector2(8, 8), row.kind == GHOST);
        tick();
        wave->_build_grid();
        EXPECT_EQ(wave->is_solid(cell), row.solid);
        // The neighbour on the far side stays open: only what is near a point blocks it.
        EXPECT_FALSE(wave->is_solid(Cell{cell.x - 2, cell.y}));
        entities->remove_child(post);
        post->free();
    }
}

TEST_F(RouteGridTest, GoalInsideATrunkEndsAtTheNearestOpenCell) {
    // Solid within 66 px of the trunk's centre: rings 0 and 1 about the goal are closed, ring 2 is not.
    trunk(Vector2(320, 0), 40);
    tick();
    wave->_build_grid();
    std::vector<Vector2> route = wave->route_between(Vector2(-200, 0), Vector2(320, 0));
    ASSERT_GE(route.size(), 2u);
    EXPECT_TRUE(open_cells_only(wave, route));
    EXPECT_NEAR(route.back().distance_to(Vector2(320, 0)), std::sqrt(64.0f * 64.0f + 32.0f * 32.0f), 0.01f);
    EXPECT_TRUE(wave->_open_ring(Vector2(320, 0), 1).empty());
    EXPECT_FALSE(wave->_open_ring(Vector2(320, 0), 2).empty());
}

TEST_F(RouteGridTest, GoalFarInsideAHugeTrunkIsReachedAsCloselyAsPossible) {
    // Every cell within 276 px is solid, farther out than the five rings (160 px) look.
    trunk(Vector2(640, 0), 250);
    tick();
    wave->_build_grid();
    const Vector2 goal(640, 0);
    EXPECT_EQ(wave->_open_cell_near(goal), NightmareWave::nearest_cell(goal));
    EXPECT_TRUE(wave->is_solid(NightmareWave::nearest_cell(goal)));
    std::vector<Vector2> route = wave->route_between(Vector2(0, 0), goal);
    ASSERT_GE(route.size(), 2u);
    EXPECT_TRUE(open_cells_only(wave, route));
    // The last cell is at the trunk's rim, on the side the creature comes from.
    const float d = route.back().distance_to(goal);
    EXPECT_GT(d, 276.0f);
    EXPECT_LT(d, 276.0f + 32.0f);
    EXPECT_LT(route.back().x, 640.0f);
}

// A creature pressed against a fence from the left, boxed in by posts behind it: the nearest open cells
// lie behind the fence, but the route starts where it can walk in a straight line.
TEST_F(RouteGridTest, CreaturePressedAgainstAFenceStartsOnItsOwnSide) {
    fence(Vector2(102, 0), Vector2(4, 400));
    for (float y : {-32.0f, 0.0f, 32.0f}) trunk(Vector2(60, y), 4);
    tick();
    wave->_build_grid();
    const Vector2 from(88, 0);
    EXPECT_EQ(wave->_open_cell_near(from), (Cell{4, 0}));  // behind the fence
    const Cell start = wave->_first_step(from);
    EXPECT_LT(NightmareWave::cell_point(start).x, 100.0f);
    EXPECT_EQ(start, (Cell{2, -2}));

    std::vector<Vector2> route = wave->route_between(from, Vector2(300, 0));
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front(), Vector2(64, -64));
    EXPECT_FALSE(crosses(route, 100, 104, -200, 200));
    EXPECT_TRUE(open_cells_only(wave, route));
}

TEST_F(RouteGridTest, GoalEnclosedByFencesLeadsToTheReachableCellNearestIt) {
    pen();
    tick();
    wave->_build_grid();
    std::vector<Vector2> route = wave->route_between(Vector2(-300, 0), Vector2(400, 0));
    ASSERT_GE(route.size(), 2u);
    EXPECT_FALSE(crosses(route, 298, 502, -102, 102));
    // The goal's cell (13, 0) is open inside the pen; outside, the cells nearest it are just above and
    // just below the pen.
    const Vector2 end = route.back();
    EXPECT_TRUE(end == Vector2(416, -128) || end == Vector2(416, 128)) << end.x << "," << end.y;
}

TEST_F(RouteGridTest, FenceBuiltDuringAWaveBlocksFromTheNextRouteOn) {
    tick();
    wave->_build_grid();
    const Vector2 from(-300, 0);
    const Vector2 to(300, 0);
    std::vector<Vector2> before = wave->route_between(from, to);
    EXPECT_TRUE(crosses(before, -2, 2, -160, 160));

    // Short enough that the cells tested again about it hold all it blocks.
    Structure* built = fence(Vector2(0, 0), Vector2(4, 256));
    fence(Vector2(0, 400), Vector2(4, 64), true);  // a preview: no stale point, no block
    EXPECT_EQ(wave->stale_count(), 1u);
    tick();
    // Seen only when a route is next asked for.
    EXPECT_FALSE(wave->is_solid(Cell{0, 0}));
    std::vector<Vector2> after = wave->route_between(from, to);
    EXPECT_EQ(wave->stale_count(), 0u);
    EXPECT_TRUE(wave->is_solid(Cell{0, 0}));
    EXPECT_TRUE(wave->is_solid(Cell{0, 4}));
    EXPECT_FALSE(wave->is_solid(Cell{0, 12}));
    EXPECT_FALSE(crosses(after, -2, 2, -128, 128));
    EXPECT_TRUE(open_cells_only(wave, after));

    // Taken down again, its cells open at the next route.
    built->queue_free();
    tick();
    EXPECT_EQ(wave->stale_count(), 1u);
    wave->route_between(from, to);
    EXPECT_FALSE(wave->is_solid(Cell{0, 0}));
}

TEST_F(RouteGridTest, FenceBuiltBetweenWavesIsSeenAtTheNextBuild) {
    tick();
    wave->_build_grid();
    fence(Vector2(0, 0), Vector2(4, 256));
    tick();
    EXPECT_EQ(wave->stale_count(), 1u);
    wave->_build_grid();
    EXPECT_EQ(wave->stale_count(), 0u);
    EXPECT_TRUE(wave->is_solid(Cell{0, 0}));
}

TEST_F(RouteGridTest, NoDiagonalStepPastATreeInACellBesideIt) {
    // The tree blocks cell (1, 0), beside the diagonal from (0, 0) to (1, 1); both ends stay open.
    trunk(Vector2(32, 0), 2);
    tick();
    wave->_build_grid();
    ASSERT_TRUE(wave->is_solid(Cell{1, 0}));
    ASSERT_FALSE(wave->is_solid(Cell{0, 0}));
    ASSERT_FALSE(wave->is_solid(Cell{0, 1}));
    ASSERT_FALSE(wave->is_solid(Cell{1, 1}));
    const std::vector<Vector2> path = {Vector2(0, 0), Vector2(0, 32), Vector2(32, 32)};
    EXPECT_EQ(wave->path_between(Cell{0, 0}, Cell{1, 1}), path);
    EXPECT_EQ(wave->route_between(Vector2(0, 0), Vector2(32, 32)), path);
    // With both cells beside it open the diagonal is one step.
    EXPECT_EQ(wave->path_between(Cell{3, 3}, Cell{4, 4}),
              (std::vector<Vector2>{Vector2(96, 96), Vector2(128, 128)}));
}

TEST_F(RouteGridTest, OpenRingsAreOrderedByDistanceAndTheNearestOfAListIsTheFirstOnATie) {
    tick();
    wave->_build_grid();
    const Vector2 p(40, 8);
    const std::vector<Cell> ring = wave->_open_ring(p, 1);
    ASSERT_EQ(ring.size(), 8u);
    for (size_t i = 1; i < ring.size(); ++i)
        EXPECT_LE(p.distance_squared_to(NightmareWave::cell_point(ring[i - 1])),
                  p.distance_squared_to(NightmareWave::cell_point(ring[i])));
    EXPECT_EQ(wave->_open_ring(p, 0), (std::vector<Cell>{Cell{1, 0}}));
    EXPECT_EQ(NightmareWave::_nearest_open(Vector2(16, 0), {Cell{1, 0}, Cell{0, 0}, Cell{5, 5}}),
              (Cell{1, 0}));
    EXPECT_EQ(NightmareWave::_nearest_open(Vector2(16, 0), {Cell{5, 5}, Cell{0, 0}, Cell{1, 0}}),
              (Cell{0, 0}));
}
