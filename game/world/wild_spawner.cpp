/*
 * Keeps a list of the spiders it has raised, each with a timer for how long it has been left
 * behind, and runs everything from the physics tick. Each tick on the rule-running peer first
 * prunes that list and then ages the stragglers; after that, only while the forest is calm, it
 * counts down to the next rise. A rise picks a clear spot around a random living player, draws a
 * breed once for the group and a variant for each spider, then adds them under the entities node
 * and to the list. Realm changes and the winning dawn empty the list and push the countdown back.
 */
#include "game/world/wild_spawner.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/quests/quest_log.h"
#include "game/services/groups.h"
#include "game/services/services.h"
#include "game/world/map_area.h"
#include "game/world/survival.h"

QCLASS_IMPL(WildSpawner)

namespace {

constexpr uint32_t WORLD_LAYER = 1;

Vector2 toward(double angle, double distance) {
    return Vector2(static_cast<float>(std::cos(angle) * distance),
                   static_cast<float>(std::sin(angle) * distance));
}

}  // namespace

void WildSpawner::_bind(ClassInfo& info) {
    // The night clock banishes the wilds at the winning dawn by name, since the spawner may be missing.
    info.method("banish", [](Object& o, const Array&) {
        static_cast<WildSpawner&>(o).banish();
        return Variant();
    });
}

WildSpawner::WildSpawner() {
    set_name("WildSpawner");
    // The probe is built once and reused by every spot test, which only moves its origin.
    _probe.shape = std::make_shared<CircleShape2D>(CLEARANCE);
    _probe.collision_mask = WORLD_LAYER;
}

void WildSpawner::setup(Node* entities, Campfire* fire, Survival* clock) {
    _entities = ObjectRef<Node>(entities);
    _fire = ObjectRef<Campfire>(fire);
    _clock = ObjectRef<Survival>(clock);
}

void WildSpawner::_ready() {
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect(this, &WildSpawner::_on_realm_changed);
}

// Rebuilt from the player group on each call, so deaths and joins count at once in the cap, the
// spot tests and the straggler check.
std::vector<Player*> WildSpawner::_living() const {
    std::vector<Player*> living;
    if (SceneTree* tree = get_tree())
        for (Node* node : tree->get_nodes_in_group(Groups::PLAYER))
            if (auto* player = object_cast<Player>(node); player && !player->dead) living.push_back(player);
    return living;
}

int64_t WildSpawner::capacity() const {
    const auto living = static_cast<int64_t>(_living().size());
    // Three living players give 18 + 5 * 2 = 28. The floor at zero keeps the cap at 18 when nobody
    // is alive.
    return MAX_WILDS + MAX_PER_COMPANION * std::max<int64_t>(0, living - 1);
}

// The result is a separate vector, so callers can make its spiders vanish while looping over it.
std::vector<NightmareSpider*> WildSpawner::wilds() const {
    std::vector<NightmareSpider*> live;
    for (const Wild& w : _wilds)
        if (NightmareSpider* spider = w.spider.get();
            spider && !spider->dead && !spider->is_queued_for_deletion())
            live.push_back(spider);
    return live;
}

double WildSpawner::left_behind_for(const NightmareSpider* spider) const {
    for (const Wild& w : _wilds)
        if (w.spider.get() == spider) return w.behind;
    return 0.0;
}

// Both chances climb linearly from their own threshold to a ceiling. At depth 3100, insane is 300
// / 1500 = 0.2 and hard is 1400 / 2000 = 0.7, held at 0.55. The ceilings add up to 1, so from
// depth 3475 on no share is left for a normal spider.
WildSpawner::Chances WildSpawner::variant_chances(double depth) {
    return {std::clamp((depth - INSANE_DEPTH) / 1500.0, 0.0, 0.45),
            std::clamp((depth - HARD_DEPTH) / 2000.0, 0.0, 0.55)};
}

NightmareSpider::Variant WildSpawner::variant_of(double r, double depth) {
    const Chances c = variant_chances(depth);
    if (r < c.insane) return NightmareSpider::INSANE;
    // The hard band sits on top of the insane one: with chances 0.2 and 0.55, a draw of 0.5 is
    // below 0.75 and gives a hard spider.
    if (r < c.insane + c.hard) return NightmareSpider::HARD;
    return NightmareSpider::NORMAL;
}

NightmareSpider::Breed WildSpawner::breed_of(double r, int64_t level) {
    if (r < PACK_CHANCE) return NightmareSpider::STALKER;
    // The pack band is already taken, so spitters get the draws from 0.35 up to 0.55. Below their
    // level those draws fall through to a weaver: 0.4 is a weaver at level 2 and a spitter at
    // level 3.
    if (r < SPITTER_CHANCE && level >= FIRST_SPITTER_LEVEL) return NightmareSpider::SPITTER;
    return NightmareSpider::WEAVER;
}

bool WildSpawner::spot_clear(Vector2 point) {
    const Rect2 r = MapArea::RECT;
    // The inset rectangle holds its left and top edges and leaves out its right and bottom ones.
    if (point.x < r.position.x + EDGE_INSET || point.x >= r.position.x + r.size.x - EDGE_INSET ||
        point.y < r.position.y + EDGE_INSET || point.y >= r.position.y + r.size.y - EDGE_INSET)
        return false;
    if (const Campfire* fire = _fire.get();
        fire && point.distance_to(fire->get_global_position()) < CAMP_CLEARANCE)
        return false;
    for (const Player* player : _living())
        if (point.distance_to(player->get_global_position()) < NEAREST) return false;
    for (const QuestLog::Clearing& clearing : QuestLog::CLEARINGS)
        if (point.distance_to(clearing.centre) < clearing.radius + SITE_CLEARANCE) return false;
    // The physics query comes last, after the plain distance checks. Without a physics space the
    // point passes on those checks alone; otherwise a single hit is enough to refuse it.
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!space) return true;
    _probe.transform.origin = point;
    return space->intersect_shape(_probe, 1).empty();
}

// A missing realm manager or clock does not hold the rising back; only a known realm, lock or
// finished run does.
bool WildSpawner::_calm() const {
    const DimensionManager* realms = Services::dimension_manager(get_tree());
    if (realms && (realms->current_realm() != DimensionManager::FOREST || realms->nightmare_locked))
        return false;
    const Survival* clock = _clock.get();
    return !(clock && clock->over);
}

void WildSpawner::_physics_process(double delta) {
    if (!Session::runs_rules(this)) return;
    _drop_gone();
    // Stragglers are let go in any realm; only the rising waits for a calm forest.
    _forget_stragglers(delta);
    if (!_calm()) return;
    _countdown -= delta;
    if (_countdown > 0.0) return;
    // Restarted before the attempt, so a full cap or a failed search also waits a whole interval
    // instead of trying again on the next tick.
    _countdown = INTERVAL;
    if (static_cast<int64_t>(_wilds.size()) < capacity()) _raise_group();
}

void WildSpawner::_drop_gone() {
    // Only the list entry goes here; a dead spider's node is left alone.
    std::erase_if(_wilds, [](const Wild& w) {
        const NightmareSpider* spider = w.spider.get();
        return !spider || spider->dead || spider->is_queued_for_deletion();
    });
}

void WildSpawner::_forget_stragglers(double seconds) {
    const std::vector<Player*> living = _living();
    std::vector<NightmareSpider*> gone;
    for (Wild& w : _wilds) {
        NightmareSpider* spider = w.spider.get();
        if (!spider) continue;
        // A hunting spider is never behind. With no living players, every other one is, since
        // nobody is there to clear the flag.
        bool behind = !spider->hunter;
        for (const Player* player : living)
            if (behind &&
                spider->get_global_position().distance_to(player->get_global_position()) <= DESPAWN_DISTANCE)
                behind = false;
        if (!behind) {
            // The time must be unbroken: one tick within reach of a living player after 14 s
            // starts the count from zero again.
            w.behind = 0.0;
            continue;
        }
        w.behind += seconds;
        if (w.behind >= DESPAWN_SECONDS) gone.push_back(spider);
    }
    // Vanishing is put off until the loop over the list is done; the prune that follows then finds
    // these spiders queued for deletion and drops their entries.
    for (NightmareSpider* spider : gone) _vanish(spider);
    _drop_gone();
}

// The list entry stays, so callers prune or clear the list afterwards.
void WildSpawner::_vanish(NightmareSpider* spider) {
    // Out of both groups before the free, so that nothing aims at or counts it in the meantime.
    spider->remove_from_group(Groups::MELEE_TARGETS);
    spider->remove_from_group(Groups::NIGHTMARE_SPIDERS);
    spider->queue_free();
}

void WildSpawner::_raise_group() {
    const std::vector<Player*> living = _living();
    if (living.empty()) return;
    Vector2 spot;
    if (!_find_spot(living, spot)) return;
    const Survival* clock = _clock.get();
    const int64_t level = clock ? clock->nightmare_level() : 1;
    const Campfire* fire = _fire.get();
    // A clear spot is at least 1000 from the fire. With no fire the depth is taken as exactly
    // that, below both variant thresholds, so only normal spiders rise.
    const double depth = fire ? spot.distance_to(fire->get_global_position()) : CAMP_CLEARANCE;
    Pcg32& rng = Random::shared();
    const NightmareSpider::Breed breed = breed_of(rng.randf(), level);
    if (breed == NightmareSpider::STALKER) {
        const int64_t pack = rng.randi_range(2, 3);
        // Each member gets its own random direction, 16 from the tested spot; the shifted points
        // are not tested again, and all share the depth of the centre.
        for (int64_t i = 0; i < pack; ++i)
            _spawn(breed, spot + toward(rng.randf_range(0.0, Math::TAU), PACK_SPREAD), depth, level);
    } else if (breed == NightmareSpider::SPITTER) {
        _spawn(rng.randf() < WEB_CHANCE ? NightmareSpider::WEB_SPITTER : NightmareSpider::SPITTER, spot,
               depth, level);
    } else {
        _spawn(breed, spot, depth, level);
    }
    CombatFx::smoke(_entities.get(), spot);
}

// Leaves `spot` untouched on failure. `living` must not be empty, as the index is drawn from 0 to
// its size less one.
bool WildSpawner::_find_spot(const std::vector<Player*>& living, Vector2& spot) {
    Pcg32& rng = Random::shared();
    for (int i = 0; i < SPOT_TRIES; ++i) {
        const Player* around =
            living[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(living.size()) - 1))];
        const double angle = rng.randf_range(0.0, Math::TAU);
        const double distance = rng.randf_range(NEAREST, FARTHEST);
        const Vector2 point = around->get_global_position() + toward(angle, distance);
        // The distance drawn holds only for the chosen player; this test keeps the point off all
        // the others as well.
        if (spot_clear(point)) {
            spot = point;
            return true;
        }
    }
    return false;
}

void WildSpawner::_spawn(NightmareSpider::Breed breed, Vector2 at, double depth, int64_t level) {
    Node* entities = _entities.get();
    if (!entities) return;
    // Everything that makes it a wild spider is set before it enters the world.
    auto* spider = new NightmareSpider();
    spider->set_breed(breed);
    spider->set_variant(variant_of(Random::shared().randf(), depth));
    spider->roaming = true;
    spider->strength_level = static_cast<int>(level);
    spider->set_position(at);
    // Destination and route both start at the spider's own position, so it enters the world with
    // nowhere else to go.
    spider->destination = at;
    spider->route = {at};
    entities->add_child(spider);
    _wilds.push_back({ObjectRef<NightmareSpider>(spider), 0.0});
}

void WildSpawner::banish() {
    for (NightmareSpider* spider : wilds()) _vanish(spider);
    _wilds.clear();
    _countdown = FIRST_DELAY;
}

void WildSpawner::_on_realm_changed(DimensionManager::Realm realm) {
    if (!Session::runs_rules(this)) return;
    if (realm == DimensionManager::NIGHTMARE) {
        for (NightmareSpider* spider : wilds()) {
            CombatFx::smoke(_entities.get(), spider->get_global_position());
            _vanish(spider);
        }
        _wilds.clear();
    }
    // Only ever lengthens the wait: 2 s left becomes 9, while 15 s left stays 15. The countdown
    // stands still outside a calm forest, so the wait is served after the return.
    _countdown = std::max(_countdown, AFTER_REALM_CHANGE);
}
