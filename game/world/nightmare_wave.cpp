/*
 * Raises the Nightmare's creatures around the camp and gives each a route to walk. The realm
 * change, or entering the tree during a Nightmare, defers start to the end of the frame, and only
 * where the session runs the rules. start gathers spawn cells in one scan, sizes the wave with
 * plan, and calls _spawn_group, which finds a path and calls _spawn for each creature. The groups
 * use up one shared list of cells, so within a start no cell is tried twice. _alive holds the
 * raised creatures by instance id; if a start fails while it is empty, the valley goes back to the
 * Forest.
 */
#include "game/world/nightmare_wave.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/groups.h"
#include "game/services/services.h"

QCLASS_IMPL(NightmareWave)

namespace {

// The smallest angle between two bearings.
double angle_between(double a, double b) {
    // The bearings may come from different ranges, as atan2 gives -pi to pi and prepare_approach 0
    // to TAU. For 0.1 and 6.2 the difference of 6.1 is over half a turn, so the result is about
    // 0.18.
    double d = std::fmod(std::abs(a - b), Math::TAU);
    return d > Math::TAU / 2.0 ? Math::TAU - d : d;
}

}  // namespace

void NightmareWave::_bind(ClassInfo& info) {
    info.property("level", &NightmareWave::level);
    info.property("size_scale", &NightmareWave::size_scale);
    info.property("approach", &NightmareWave::approach);
    info.property("remaining", &NightmareWave::remaining);
    info.property("experience_total", &NightmareWave::experience_total);
}

NightmareWave::Plan NightmareWave::plan(int64_t level) {
    Plan p;
    // A level below 1 counts as 1. The base number of weavers then grows by one every four levels:
    // 3 for levels 1 to 4, 4 for levels 5 to 8, before the scale and the cap.
    const int64_t l = std::max<int64_t>(1, level);
    // Whole counts from the scaled sums round halves away from zero.
    const int64_t base_weavers = 2 + (l + 3) / 4;
    p.weavers = std::min<int64_t>(std::lround(static_cast<double>(base_weavers) * WAVE_SCALE), MAX_WEAVERS);
    if (level >= 4) {
        // Packs begin at level 4 with a base of 1 and gain one every five levels, so level 9 has a
        // base of 2.
        const int64_t base_packs = 1 + (level - 4) / 5;
        p.packs = std::min<int64_t>(std::lround(static_cast<double>(base_packs) * WAVE_SCALE), MAX_PACKS);
    }
    // Hard creatures begin at level 7 with a share of 0.05 and reach the cap of 0.45 at level 15;
    // insane ones begin at level 16 with 0.03. The two caps add up to 0.85, so some of the rolls
    // in _spawn stay normal at any level.
    p.hard = std::clamp(static_cast<double>(level - 6) * 0.05, 0.0, 0.45);
    p.insane = std::clamp(static_cast<double>(level - 15) * 0.03, 0.0, 0.4);
    return p;
}

void NightmareWave::_enter_tree() {
    SceneTree* tree = get_tree();
    _added = tree->node_added.connect([this](Node* node) { _on_node_changed(node); }, this);
    _removed = tree->node_removed.connect([this](Node* node) { _on_node_changed(node); }, this);
    if (DimensionManager* realms = Services::dimension_manager(tree)) {
        _realm_connection = realms->realm_changed.connect(
            [this](DimensionManager::Realm realm) { _on_realm_changed(realm); }, this);
        // A world made while the valley already is in the Nightmare gets its wave once the frame is done.
        if (realms->current_realm() == DimensionManager::NIGHTMARE && Session::runs_rules(this))
            call_deferred([this] { start(); });
    }
}

void NightmareWave::_exit_tree() {
    SceneTree* tree = get_tree();
    tree->node_added.disconnect(_added);
    tree->node_removed.disconnect(_removed);
    if (DimensionManager* realms = Services::dimension_manager(tree)) {
        realms->realm_changed.disconnect(_realm_connection);
        // The world is going: nothing may stay locked in a Nightmare that no longer has a wave.
        realms->nightmare_locked = false;
    }
    if (_slow_motion) _slow_motion->kill();
    _slow_motion.reset();
    // The time scale belongs to the tree and not to this node, so without this a slowed scale
    // would outlast the wave.
    tree->set_time_scale(1.0);
}

Node* NightmareWave::_entities() const {
    Node* parent = get_parent();
    return parent ? parent->get_node("Entities") : nullptr;
}

Camera2D* NightmareWave::_camera() const {
    Node* parent = get_parent();
    return parent ? parent->get_node_as<Camera2D>("Camera") : nullptr;
}

Campfire* NightmareWave::_fire() const {
    Node* parent = get_parent();
    return parent ? parent->get_node_as<Campfire>("Entities/Campfire") : nullptr;
}

Vector2 NightmareWave::_fire_position() const {
    // The camp stands at the world's origin; a world without its fire still rings the camp.
    const Campfire* fire = _fire();
    return fire ? fire->get_global_position() : Vector2();
}

Player* NightmareWave::_first_player(const SceneTree* tree) {
    if (!tree) return nullptr;
    for (Node* node : tree->get_nodes_in_group(Groups::PLAYER)) {
        auto* player = dynamic_cast<Player*>(node);
        if (player && !player->dead && !player->is_queued_for_deletion()) return player;
    }
    return nullptr;
}

Rect2 NightmareWave::visible_world_rect() const {
    // Without a camera in the tree the view is an empty rectangle at the fire. start still grows
    // it by OFFSCREEN_MARGIN, so the ground close to the camp counts as seen.
    if (const Camera2D* camera = _camera(); camera && camera->is_inside_tree())
        return camera->get_visible_world_rect();
    return Rect2(_fire_position(), Vector2());
}

double NightmareWave::prepare_approach() {
    // The bearing is kept as well as returned, because the next wave gathers its spawn cells
    // around it.
    approach = Random::shared().randf() * Math::TAU;
    return approach;
}

void NightmareWave::_on_realm_changed(int realm) {
    if (!Session::runs_rules(this)) return;
    if (realm == DimensionManager::NIGHTMARE) {
        // Every other listener of the change acts first: the wave rises at the end of the frame.
        call_deferred([this] { start(); });
        return;
    }
    _clear();
}

void NightmareWave::start(bool reinforcements) {
    if (!Session::runs_rules(this)) return;
    DimensionManager* realms = Services::dimension_manager(get_tree());
    // The call is usually deferred, so the realm may have changed again since it was asked for.
    if (!realms || realms->current_realm() != DimensionManager::NIGHTMARE) return;
    // While creatures remain, a plain start does nothing; reinforcements join the wave that is
    // there.
    if (remaining > 0 && !reinforcements) return;
    if (!_entities()) {
        Log::warning("The Nightmare wave found no Entities to raise its creatures in.");
        if (_alive.empty()) realms->set_realm(DimensionManager::FOREST);
        return;
    }

    _build_grid();
    spawn_view = visible_world_rect();
    const Vector2 fire = _fire_position();
    const Rect2 seen = spawn_view.grow(OFFSCREEN_MARGIN);

    // One scan gives the open cells (in scan order, for the goals) and the spawn ring.
    std::vector<Cell> open;
    std::vector<Cell> ring;
    std::vector<Cell> offscreen;
    const Rect2i r = region();
    for (int y = r.position.y; y < r.end().y; ++y)
        for (int x = r.position.x; x < r.end().x; ++x) {
            const Cell cell{x, y};
            if (is_solid(cell)) continue;
            open.push_back(cell);
            const Vector2 point = cell_point(cell);
            const double d = point.distance_to(fire);
            // The ring includes SPAWN_CLEARANCE and excludes SPAWN_RADIUS. Cells outside it stay
            // in `open`, since a goal may lie there.
            if (d < SPAWN_CLEARANCE || d >= SPAWN_RADIUS) continue;
            ring.push_back(cell);
            if (!seen.has_point(point)) offscreen.push_back(cell);
        }
    // A view zoomed far out may hide too few cells: then creatures may rise in sight.
    if (offscreen.size() < MIN_SPAWN_CELLS) offscreen = ring;
    // _spawn_group takes cells from the back, so one shuffle is enough for random picks without
    // repeats. The sector below keeps this order.
    Random::shared().shuffle(offscreen);

    // NaN means that no direction was announced, and the cells all around the camp stay in play.
    if (!std::isnan(approach)) {
        std::vector<Cell> sector;
        for (const Cell& cell : offscreen) {
            const Vector2 to = cell_point(cell) - fire;
            if (angle_between(std::atan2(to.y, to.x), approach) < APPROACH_SPREAD) sector.push_back(cell);
        }
        // A sector with too few cells is dropped, and the creatures come from all sides instead.
        if (sector.size() >= MIN_SPAWN_CELLS) offscreen = std::move(sector);
        // An announcement serves one start, used or not.
        approach = std::numeric_limits<double>::quiet_NaN();
    }

    last_plan = plan(level);
    // Scaling keeps at least one weaver, but packs may vanish: at 0.1, 3 weavers round to 0 and
    // are raised to 1, while 1 pack becomes 0. It comes after the caps in plan, so a scale above 1
    // can exceed them.
    if (size_scale != 1.0) {
        last_plan.weavers =
            std::max<int64_t>(1, std::lround(static_cast<double>(last_plan.weavers) * size_scale));
        last_plan.packs = std::lround(static_cast<double>(last_plan.packs) * size_scale);
    }
    // Reinforcements add to the total of the wave they join; only a start with nothing remaining
    // begins again from zero.
    if (remaining == 0) experience_total = 0;

    Player* prey = _first_player(get_tree());
    const int64_t groups = last_plan.weavers + last_plan.packs;
    for (int64_t i = 0; i < groups; ++i) {
        // The goals lie evenly around the fire: four groups get 0, 90, 180 and 270 degrees.
        // Weavers hold the first indices and packs the ones after them.
        const double angle = Math::TAU * static_cast<double>(i) / static_cast<double>(groups);
        const Vector2 side = fire + Vector2(static_cast<float>(std::cos(angle) * GOAL_DISTANCE),
                                            static_cast<float>(std::sin(angle) * GOAL_DISTANCE));
        if (open.empty() || !_spawn_group(i, _nearest_open(side, open), offscreen, prey)) {
            Log::warning(NO_SPAWN);
            if (_alive.empty()) {
                // Nothing rose: the valley leaves the Nightmare at once, and no wave was defeated.
                realms->set_realm(DimensionManager::FOREST);
                return;
            }
            break;
        }
    }

    realms->nightmare_locked = true;
    _recount();
}

bool NightmareWave::_spawn_group(int64_t index, Cell goal, std::vector<Cell>& cells, Player* prey) {
    std::vector<Vector2> path;
    // A partial path counts: a cell that gets near the camp is good enough to rise from.
    while (path.empty()) {
        // Each try removes its cell for good, even when no path is found, so the loop must end and
        // later groups do not search from a hopeless cell again.
        if (cells.empty()) return false;
        const Cell from = cells.back();
        cells.pop_back();
        path = path_between(from, goal);
    }
    // The path to the goal shows that the cell is of use; with a living player to hunt, the route
    // leads from its first point to that player instead.
    std::vector<Vector2> route = prey ? route_between(path.front(), prey->get_global_position()) : path;
    Pcg32& random = Random::shared();
    if (index < last_plan.weavers) {
        int breed = NightmareSpider::WEAVER;
        // From SPITTER_LEVEL on, groups 0, 3, 6 and so on are spitters, so seven weaver groups
        // hold three of them.
        if (level >= SPITTER_LEVEL && index % 3 == 0)
            breed =
                random.randf() < WEB_SPITTER_CHANCE ? NightmareSpider::WEB_SPITTER : NightmareSpider::SPITTER;
        _spawn(breed, route, Vector2(), 1.0, prey != nullptr);
        return true;
    }
    const int64_t members = random.randi_range(PACK_SIZE_MIN, PACK_SIZE_MAX);
    for (int64_t m = 0; m < members; ++m) {
        const double angle = random.randf() * Math::TAU;
        // The square root spreads the pack evenly over the disc, where a plain random radius would
        // crowd the middle. A draw of 0.25 gives half of PACK_SCATTER.
        const double radius = PACK_SCATTER * std::sqrt(random.randf());
        const Vector2 offset(static_cast<float>(std::cos(angle) * radius),
                             static_cast<float>(std::sin(angle) * radius));
        const double pace = random.randf_range(PACK_PACE_MIN, PACK_PACE_MAX);
        _spawn(NightmareSpider::STALKER, route, offset, pace, prey != nullptr);
    }
    return true;
}

void NightmareWave::_spawn(int breed, const std::vector<Vector2>& route, Vector2 offset, double pace,
                           bool hunting) {
    Node* entities = _entities();
    if (!entities || route.empty()) return;
    auto* spider = new NightmareSpider();
    spider->set_breed(breed);
    // One roll is held against the stacked shares: with insane 0.03 and hard 0.45, a roll below
    // 0.03 is insane, one below 0.48 hard, and the rest are normal.
    const double r = Random::shared().randf();
    if (r < last_plan.insane)
        spider->set_variant(NightmareSpider::INSANE);
    else if (r < last_plan.insane + last_plan.hard)
        spider->set_variant(NightmareSpider::HARD);
    else
        spider->set_variant(NightmareSpider::NORMAL);
    spider->hunter = hunting;
    spider->wave = this;
    spider->fire = _fire();
    spider->spread = offset;
    spider->pace = pace;
    // The same offset is added to the start and the destination, so pack members on one shared
    // route neither rise nor end on a single spot.
    spider->set_position(route.front() + offset);
    spider->route = route;
    spider->destination = route.back() + offset;
    spider->died.connect([this](NightmareSpider* who, Player* killer) { _on_spider_died(who, killer); },
                         this);
    spider->rerouted.connect([this](NightmareSpider* who) { _reroute(who); }, this);
    // The fields and connections are set before this call, because the spider enters the tree here
    // and its own callbacks may already read them.
    entities->add_child(spider);
    experience_total += spider->experience;
    _alive[spider->get_instance_id()] = spider;
}
