#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/grid_path_finder.h"
#include "engine/core/rect2.h"
#include "engine/core/rect2i.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "engine/scene/node.h"
#include "game/actors/creature_wave.h"

class Camera2D;
class Campfire;
class NightmareSpider;
class PhysicsSpace2D;
class Player;
class Tween;

// The Nightmare's creatures, wave by wave. When the valley sinks into the Nightmare the wave plans its
// groups from the Nightmare level, raises them out of sight in a ring about the fire, sends them along
// routes of its grid toward the players and holds the valley in the Nightmare until the last of them is
// dead; the last kill slows time for a moment and returns the valley to the forest.
//
// One class over three files: nightmare_wave.cpp (the plan, the start and the spawning),
// nightmare_wave_count.cpp (counting, the end, the slow motion, the clear and the straggler watch) and
// nightmare_wave_routes.cpp (the route grid of the whole valley on which every creature's route is
// planned). Everything that changes the world runs only in solo play and on the host.
// Its creatures know it as their CreatureWave, which also holds `strength`, the growth of their numbers
// with the level.
class NightmareWave : public Node, public CreatureWave {
    QCLASS(NightmareWave, Node)
public:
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

    // The plan of a wave.
    static constexpr double WAVE_SCALE = 1.5;
    static constexpr int64_t MAX_WEAVERS = 14;
    static constexpr int64_t MAX_PACKS = 9;
    static constexpr int64_t PACK_SIZE_MIN = 2;
    static constexpr int64_t PACK_SIZE_MAX = 3;
    static constexpr double PACK_SCATTER = 12.0;
    static constexpr double PACK_PACE_MIN = 0.85;
    static constexpr double PACK_PACE_MAX = 1.15;
    // From this level on every third weaver group is a spitter, a web spitter at this chance.
    static constexpr int64_t SPITTER_LEVEL = 4;
    static constexpr double WEB_SPITTER_CHANCE = 0.3;
    // The spawn ring about the fire: from the inner radius, below the outer one.
    static constexpr double SPAWN_CLEARANCE = 640.0;
    static constexpr double SPAWN_RADIUS = 1150.0;
    // A spawn cell counts as out of sight beyond the camera's view grown by this much.
    static constexpr float OFFSCREEN_MARGIN = 80.0f;
    // Fewer cells than this are too few to spawn from out of sight, or from an announced side.
    static constexpr size_t MIN_SPAWN_CELLS = 40;
    static constexpr double APPROACH_SPREAD = 0.8;
    // Each group heads for the fire's side at this distance.
    static constexpr double GOAL_DISTANCE = 96.0;
    // The straggler watch.
    static constexpr double STRAY_DISTANCE = 950.0;
    static constexpr double STRAY_SECONDS = 8.0;
    static constexpr double STUCK_DISTANCE = 24.0;
    static constexpr double STUCK_SECONDS = 10.0;
    static constexpr double STUCK_CLEARANCE = 400.0;
    static constexpr double CAMP_RANGE = 190.0;
    static constexpr double RETURN_DISTANCE = 560.0;
    static constexpr double RETURN_GOAL = 85.0;
    static constexpr double WATCH_INTERVAL = 1.0;
    // The last kill: time runs at SLOW_SCALE, holds there for SLOW_HOLD real seconds, then eases back
    // to 1 over SLOW_EASE.
    static constexpr double SLOW_SCALE = 0.3;
    static constexpr double SLOW_HOLD = 0.3;
    static constexpr double SLOW_EASE = 0.5;
    static constexpr const char* NO_SPAWN = "No reachable offscreen spider spawn on this map";

    using Cell = GridPathFinder::Cell;

    // How many groups a wave level brings, and the shares of its tougher variants.
    struct Plan {
        int64_t weavers = 0;
        int64_t packs = 0;
        double hard = 0.0;
        double insane = 0.0;
    };
    static Plan plan(int64_t level);

    NightmareWave();
    ~NightmareWave() override;

    // The Nightmare level; the night clock writes it on every clock step. Replicated.
    int64_t level = 1;
    // Multiplies the planned counts; the research station lowers it.
    double size_scale = 1.0;
    // The announced side of the next wave, an angle from the fire; not a number when none. Saved.
    double approach = std::numeric_limits<double>::quiet_NaN();
    // Living creatures of the running wave; 0 when none runs. Replicated.
    int64_t remaining = 0;
    // The experience of every creature spawned since the last start from an empty wave. Replicated, saved.
    int64_t experience_total = 0;
    // The plan of the latest start, counts scaled; its shares draw the variants.
    Plan last_plan;
    // What the camera showed at the latest start.
    Rect2 spawn_view;

    // The new count, whenever a start, a death, the watch or a clear sets it.
    Signal<int64_t> remaining_changed;
    // The last creature of the wave died, after the valley went back to the forest.
    Signal<> completed;

    // Spawns a wave; with reinforcements, a full wave joins the one that runs. Nothing happens on a guest,
    // outside the Nightmare, or when a wave runs and this is no reinforcement.
    void start(bool reinforcements = false);
    // Announces the side of the next wave: a uniform angle, kept in `approach` and answered.
    double prepare_approach();
    // The world rectangle the camera "Camera" shows now; without a camera, an empty one at the fire.
    Rect2 visible_world_rect() const;
    // One pass of the straggler watch, `step` seconds after the last.
    void watch_stragglers(double step);
    // Moves a creature to the ring near the camp on its own side, heading for the fire.
    void bring_back(NightmareSpider* creature);
    // The creatures the wave tracks, in spawn order; freed ones read null.
    std::vector<NightmareSpider*> tracked() const;
    bool is_slowing() const;

    // A route from near `from` to near `to` along open cells: it begins at a cell a creature at `from`
    // can walk to in a straight line and ends at the open cell nearest `to`, or at the reachable cell
    // closest to it. Without a grid (before the first wave of a world, and always on a guest) it is `to`
    // alone, as it is when no path at all is found.
    std::vector<Vector2> route_between(Vector2 from, Vector2 to) override;
    int64_t creature_level() const override { return level; }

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
    void _physics_process(double delta) override;

private:
    struct Stray {
        double lost = 0.0;
        double still = 0.0;
        Vector2 anchor;
    };

    Node* _entities() const;
    Camera2D* _camera() const;
    Campfire* _fire() const;
    Vector2 _fire_position() const;
    static Player* _first_player(const SceneTree* tree);
    void _on_realm_changed(int realm);
    // Spawns one group toward the goal cell from the back of `cells`; false when no cell reaches it.
    bool _spawn_group(int64_t index, Cell goal, std::vector<Cell>& cells, Player* prey);
    void _spawn(int breed, const std::vector<Vector2>& route, Vector2 offset, double pace, bool hunting);
    void _on_spider_died(NightmareSpider* creature, Player* killer);
    void _finish();
    void _slow_final_kill();
    void _clear();
    // Sets `remaining` to the tracked count and tells the listeners.
    void _recount();

    std::map<ObjectID, ObjectRef<NightmareSpider>> _alive;
    std::map<ObjectID, Stray> _stray;
    double _watch = WATCH_INTERVAL;
    std::shared_ptr<Tween> _slow_motion;
    ConnectionId _realm_connection = 0;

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
