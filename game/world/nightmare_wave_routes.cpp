// The route grid of the valley: which cells a creature may walk through, kept up to date around bodies
// that come and go, and searched whenever a creature asks for a route.
#include <algorithm>
#include <cmath>

#include "engine/physics/circle_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/building/structure.h"
#include "game/network/session.h"
#include "game/world/map_area.h"
#include "game/world/nightmare_wave.h"

namespace {

PhysicsShapeQueryParameters2D circle_probe(float radius, uint32_t mask) {
    PhysicsShapeQueryParameters2D probe;
    probe.shape = std::make_shared<CircleShape2D>(radius);
    probe.collision_mask = mask;
    return probe;
}

int cell_of(float coordinate) {
    return static_cast<int>(std::round(coordinate / static_cast<float>(NightmareWave::CELL)));
}

}  // namespace

NightmareWave::NightmareWave()
    : _world_probe(circle_probe(CLEARANCE, WORLD_LAYER)),
      _fence_probe(circle_probe(FENCE_REACH, Structure::LAYER_STRUCTURES)),
      _step_probe(circle_probe(STEP_CLEARANCE, WORLD_LAYER | Structure::LAYER_STRUCTURES)) {}

NightmareWave::~NightmareWave() = default;

PhysicsSpace2D* NightmareWave::_space() const {
    return PhysicsSpace2D::of(this);
}

Rect2i NightmareWave::region() {
    // One cell in from every edge of the world, so that no route hugs the rim.
    const Rect2 r = MapArea::RECT;
    const int x = static_cast<int>(std::ceil((r.position.x + CELL) / CELL));
    const int y = static_cast<int>(std::ceil((r.position.y + CELL) / CELL));
    const int w = static_cast<int>(std::floor((r.size.x - 2.0f * CELL) / CELL));
    const int h = static_cast<int>(std::floor((r.size.y - 2.0f * CELL) / CELL));
    return Rect2i(x, y, w, h);
}

NightmareWave::Cell NightmareWave::nearest_cell(Vector2 point) {
    const Rect2i r = region();
    const int x = std::clamp(cell_of(point.x), r.position.x, r.end().x - 1);
    const int y = std::clamp(cell_of(point.y), r.position.y, r.end().y - 1);
    return Cell{x, y};
}

void NightmareWave::_build_grid() {
    // The grid is the host's: a guest's routes are its goals alone, and its creatures are only shown.
    if (!Session::runs_rules(this) || !_space()) return;
    const Rect2i r = region();
    _grid = std::make_unique<GridPathFinder>();
    _grid->setup(r.position.x, r.position.y, r.size.x, r.size.y, Vector2(CELL, CELL));
    _stale.clear();
    for (int y = r.position.y; y < r.end().y; ++y)
        for (int x = r.position.x; x < r.end().x; ++x)
            if (_test_cell(Cell{x, y})) _grid->set_solid(Cell{x, y});
}

bool NightmareWave::_test_cell(Cell cell) {
    PhysicsSpace2D* space = _space();
    if (!space) return false;
    // One overlap of either kind is enough.
    _world_probe.transform.origin = cell_point(cell);
    if (!space->intersect_shape(_world_probe, 1).empty()) return true;
    _fence_probe.transform.origin = cell_point(cell);
    return !space->intersect_shape(_fence_probe, 1).empty();
}

bool NightmareWave::is_solid(Cell cell) const {
    return !_grid || _grid->is_solid(cell);
}

void NightmareWave::_on_node_changed(Node* node) {
    if (!_grid) return;
    auto* body = dynamic_cast<StaticBody2D*>(node);
    if (!body) return;
    // A preview under the pointer blocks nothing.
    if (auto* structure = dynamic_cast<Structure*>(body); structure && structure->ghost) return;
    _stale.push_back(body->get_global_position());
}

void NightmareWave::_refresh_stale() {
    if (!_grid) {
        _stale.clear();
        return;
    }
    const Rect2i r = region();
    for (Vector2 p : _stale) {
        // Not clamped: a body beyond the rim still reaches the cells within four of its own.
        const int cx = cell_of(p.x);
        const int cy = cell_of(p.y);
        for (int y = cy - STALE_REACH; y <= cy + STALE_REACH; ++y)
            for (int x = cx - STALE_REACH; x <= cx + STALE_REACH; ++x)
                if (r.has_point(Vector2i(x, y))) _grid->set_solid(Cell{x, y}, _test_cell(Cell{x, y}));
    }
    _stale.clear();
}

std::vector<NightmareWave::Cell> NightmareWave::_open_ring(Vector2 point, int ring) const {
    std::vector<Cell> cells;
    if (ring < 0) return cells;
    const Cell c = nearest_cell(point);
    const Rect2i r = region();
    for (int dy = -ring; dy <= ring; ++dy)
        for (int dx = -ring; dx <= ring; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
            const Cell cell{c.x + dx, c.y + dy};
            if (r.has_point(Vector2i(cell.x, cell.y)) && !is_solid(cell)) cells.push_back(cell);
        }
    std::stable_sort(cells.begin(), cells.end(), [point](const Cell& a, const Cell& b) {
        return point.distance_squared_to(cell_point(a)) < point.distance_squared_to(cell_point(b));
    });
    return cells;
}

NightmareWave::Cell NightmareWave::_open_cell_near(Vector2 point) const {
    for (int ring = 0; ring <= OPEN_RINGS; ++ring) {
        std::vector<Cell> cells = _open_ring(point, ring);
        if (!cells.empty()) return cells.front();
    }
    return nearest_cell(point);
}

NightmareWave::Cell NightmareWave::_first_step(Vector2 point) {
    PhysicsSpace2D* space = _space();
    if (!space) return _open_cell_near(point);
    // A creature pressed against a fence must not be routed from a cell behind it.
    _step_probe.transform.origin = point;
    for (int ring = 0; ring <= OPEN_RINGS; ++ring)
        for (const Cell& cell : _open_ring(point, ring)) {
            _step_probe.motion = cell_point(cell) - point;
            if (space->cast_motion(_step_probe).safe >= 1.0f) return cell;
        }
    return _open_cell_near(point);
}

NightmareWave::Cell NightmareWave::_nearest_open(Vector2 point, const std::vector<Cell>& cells) {
    if (cells.empty()) return nearest_cell(point);
    Cell best = cells.front();
    float best_distance = point.distance_squared_to(cell_point(best));
    for (const Cell& cell : cells) {
        const float d = point.distance_squared_to(cell_point(cell));
        if (d < best_distance) {
            best = cell;
            best_distance = d;
        }
    }
    return best;
}

std::vector<Vector2> NightmareWave::path_between(Cell from, Cell to) {
    if (!_grid) return {};
    return _grid->get_point_path(from, to, true);
}

std::vector<Vector2> NightmareWave::route_between(Vector2 from, Vector2 to) {
    if (!_grid || !Session::runs_rules(this)) return {to};
    // Bodies that came or went are seen only now, when a route is next asked for.
    _refresh_stale();
    std::vector<Vector2> path = _grid->get_point_path(_first_step(from), _open_cell_near(to), true);
    if (path.empty()) return {to};
    return path;
}

void NightmareWave::_reroute(NightmareSpider* creature) {
    if (!creature) return;
    const Vector2 goal = creature->destination - creature->spread;
    creature->route = route_between(creature->get_global_position(), goal);
    creature->waypoint = 0;
    creature->destination = creature->route.back() + creature->spread;
}
