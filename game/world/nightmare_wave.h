#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/grid_path_finder.h"
#include "engine/core/rect2i.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "engine/scene/node.h"

class NightmareSpider;
class PhysicsSpace2D;

// The Nightmare's creatures, wave by wave. This build holds what the night clock writes, calls and hears
// (the Nightmare level, the call for reinforcements, the signal of a defeated wave), the strength rule by
// which a creature's numbers grow with the level, and the route grid of the whole valley on which every
// creature's route is planned (nightmare_wave_routes.cpp).
// Gap: planning, spawning, counting and guiding the creatures, the straggler watch, the Nightmare lock
// and the return to the forest after the last kill belong to the Nightmare wave's own build, which is
// not part of this one.
class NightmareWave : public Node {
    QCLASS(NightmareWave, Node)
public:
    // How much a creature's numbers grow at a wave level.
    struct Strength {
        double health = 1.0;
        double damage = 1.0;
        double speed = 1.0;
    };

    // The route grid. Cell (x, y) stands for its corner point (32x, 32y).
    static constexpr int CELL = 32;
    // A cell is blocked when a piece of the world lies within this radius of its point...
    static constexpr float CLEARANCE = 26.0f;
    // ...or a structure within this one.
    static constexpr float FENCE_REACH = 20.0f;
    // The first step of a route must be walkable by a circle this wide.
    static constexpr float STEP_CLEARANCE = 10.0f;
    // How far out open cells near a point are looked for, in rings of cells.
    static constexpr int OPEN_RINGS = 5;
    // A body that appears or disappears has the cells this far about it (each way) tested again.
    static constexpr int STALE_REACH = 4;
    static constexpr uint32_t WORLD_LAYER = 1;

    using Cell = GridPathFinder::Cell;

    // The growth runs from level 1 (none) and each part stops at its own ceiling; levels below 1 grow
    // nothing.
    static Strength strength(int64_t level);

    NightmareWave();
    ~NightmareWave() override;

    // The Nightmare level; the night clock writes it on every clock step.
    int64_t level = 1;

    // The last creature of the wave died, after the valley went back to the forest.
    Signal<> completed;

    // Spawns a wave; with reinforcements, a full wave joins the one that runs.
    void start(bool reinforcements = false);

    // A route from near `from` to near `to` along open cells: it begins at a cell a creature at `from`
    // can walk to in a straight line and ends at the open cell nearest `to`, or at the reachable cell
    // closest to it. Without a grid (before the first wave of a world, and always on a guest) it is `to`
    // alone, as it is when no path at all is found.
    std::vector<Vector2> route_between(Vector2 from, Vector2 to);

    // The answer to a creature's `rerouted`: a fresh route from where it stands to its goal.
    void _reroute(NightmareSpider* creature);

    // The grid, for the wave's start and for bringing creatures back. Building tests every cell of the
    // valley, rows from the top, each row from the left, and forgets the stale points.
    void _build_grid();
    bool has_grid() const { return _grid != nullptr; }
    // The region of the grid: the world rectangle less one cell on every side.
    static Rect2i region();
    // Cells outside the region, and every cell while there is no grid, read as solid.
    bool is_solid(Cell cell) const;
    // A cheapest path between two cells as their points, partial when `to` cannot be reached; empty
    // without a grid.
    std::vector<Vector2> path_between(Cell from, Cell to);
    // The cell of a point, halves away from zero, clamped into the region.
    static Cell nearest_cell(Vector2 point);
    static Vector2 cell_point(Cell cell) { return Vector2(float(cell.x * CELL), float(cell.y * CELL)); }
    // The open cells at exactly `ring` cells (Chebyshev) from the point's cell, nearest to the point first.
    std::vector<Cell> _open_ring(Vector2 point, int ring) const;
    // The first open cell of the rings 0 to 5 about a point, else the point's own cell though it is solid.
    Cell _open_cell_near(Vector2 point) const;
    // The nearest cell of the rings 0 to 5 about a point that a small circle can walk to from the point
    // in a straight line, else the open cell near it.
    Cell _first_step(Vector2 point);
    // The cell of the list whose point is nearest the point; the earlier on a tie. An empty list gives
    // the point's own cell.
    static Cell _nearest_open(Vector2 point, const std::vector<Cell>& cells);
    // Tests again the cells about every point where a body came or went since the last refresh.
    void _refresh_stale();
    size_t stale_count() const { return _stale.size(); }

    static void _bind(ClassInfo& info);

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    bool _test_cell(Cell cell);
    void _on_node_changed(Node* node);
    PhysicsSpace2D* _space() const;

    std::unique_ptr<GridPathFinder> _grid;
    std::vector<Vector2> _stale;
    // Made once and moved for every test.
    PhysicsShapeQueryParameters2D _world_probe;
    PhysicsShapeQueryParameters2D _fence_probe;
    PhysicsShapeQueryParameters2D _step_probe;
    ConnectionId _added = 0;
    ConnectionId _removed = 0;
};
