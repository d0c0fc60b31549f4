// The wave while it lives: its deaths counted, the end at the last of them with the slow motion of the
// last kill, the clear when the valley leaves the Nightmare for any other reason, and the watch that
// brings lost and stuck creatures back near the camp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/groups.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"

std::vector<NightmareSpider*> NightmareWave::tracked() const {
    std::vector<NightmareSpider*> out;
    out.reserve(_alive.size());
    for (const auto& [id, ref] : _alive) out.push_back(ref.get());
    return out;
}

// The pointer outlives the slow motion, so a non-null one alone does not mean that time is still
// slowed.
bool NightmareWave::is_slowing() const {
    return _slow_motion && _slow_motion->is_valid();
}

void NightmareWave::_recount() {
    remaining = static_cast<int64_t>(_alive.size());
    remaining_changed.emit(remaining);
}

void NightmareWave::_on_spider_died(NightmareSpider* creature, Player* /*killer*/) {
    if (!creature || !Session::runs_rules(this)) return;
    // The erase doubles as the test of membership, so a death reported twice for one creature
    // counts once.
    const ObjectID id = creature->get_instance_id();
    // Quest guards and wild creatures die too; only this wave's own count.
    if (_alive.erase(id) == 0) return;
    _stray.erase(id);
    _recount();
    if (remaining > 0) return;
    _slow_final_kill();
    _finish();
}

void NightmareWave::_finish() {
    // The lock holds the valley in the Nightmare, so it comes off before the realm is changed.
    DimensionManager* realms = Services::dimension_manager(get_tree());
    if (realms) {
        realms->nightmare_locked = false;
        // The realm's listeners run now, this wave's clear among them.
        realms->set_realm(DimensionManager::FOREST);
    }
    completed.emit();
}

void NightmareWave::_slow_final_kill() {
    SceneTree* tree = get_tree();
    if (!tree) return;
    // A last kill during an earlier slowdown replaces the running tween; otherwise both would
    // write the time scale.
    if (_slow_motion) _slow_motion->kill();
    tree->set_time_scale(SLOW_SCALE);
    // On real time: the slowdown must not stretch itself.
    _slow_motion = create_tween();
    if (!_slow_motion) return;
    _slow_motion->set_ignore_time_scale(true);
    // Time is back at 1 after 0.3 + 0.5 = 0.8 real seconds. With the ease-in the scale lingers
    // near 0.3 and climbs fastest at the end.
    _slow_motion->tween_interval(SLOW_HOLD);
    _slow_motion
        ->tween_method([tree](const Variant& scale) { tree->set_time_scale(scale.to_float()); },
                       Variant(SLOW_SCALE), Variant(1.0), SLOW_EASE)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_IN);
}

void NightmareWave::_clear() {
    for (const auto& [id, ref] : _alive) {
        NightmareSpider* spider = ref.get();
        if (!spider) continue;
        // queue_free takes effect only later, so the creature leaves its groups now and searches
        // of them stop finding it at once.
        spider->remove_from_group(Groups::MELEE_TARGETS);
        spider->remove_from_group(Groups::NIGHTMARE_SPIDERS);
        spider->queue_free();
    }
    _alive.clear();
    _stray.clear();
    if (DimensionManager* realms = Services::dimension_manager(get_tree())) realms->nightmare_locked = false;
    _recount();
}

void NightmareWave::_physics_process(double delta) {
    if (remaining <= 0 || !Session::runs_rules(this)) return;
    _watch -= delta;
    if (_watch > 0.0) return;
    _watch = WATCH_INTERVAL;
    watch_stragglers(WATCH_INTERVAL);
}

void NightmareWave::watch_stragglers(double step) {
    if (!Session::runs_rules(this)) return;
    const SceneTree* tree = get_tree();
    const Vector2 fire = _fire_position();
    std::vector<Vector2> players;
    if (tree)
        for (Node* node : tree->get_nodes_in_group(Groups::PLAYER))
            if (auto* player = dynamic_cast<Player*>(node); player && !player->dead)
                players.push_back(player->get_global_position());

    for (auto it = _alive.begin(); it != _alive.end();) {
        const ObjectID id = it->first;
        NightmareSpider* spider = it->second.get();
        if (!spider || spider->is_queued_for_deletion() || !spider->is_inside_tree()) {
            _stray.erase(id);
            it = _alive.erase(it);
            continue;
        }
        ++it;
        if (spider->dead) continue;
        const Vector2 here = spider->get_global_position();
        auto [entry, made] = _stray.try_emplace(id);
        Stray& record = entry->second;
        if (made) record.anchor = here;
        // With no living player this stays infinite, and the distance to the fire alone decides
        // whether the creature is lost.
        double nearest = std::numeric_limits<double>::infinity();
        for (Vector2 p : players) nearest = std::min(nearest, static_cast<double>(here.distance_to(p)));
        const double to_fire = here.distance_to(fire);

        // Lost means far from both the fire and every living player. At 1000 from the nearest
        // player and 1200 from the fire, the smaller exceeds 950; eight such passes of one second
        // bring the creature back, and one pass in range starts the count over.
        record.lost = std::min(nearest, to_fire) > STRAY_DISTANCE ? record.lost + step : 0.0;
        // Standing still is expected in mid-strike, within 400 of a player or within 190 of the
        // fire, so it does not count as stuck there.
        const bool busy = spider->strike_time >= 0.0 || nearest <= STUCK_CLEARANCE || to_fire <= CAMP_RANGE;
        // The anchor stays put until the creature is more than 24 away, so slow creeping adds up:
        // at 10 a pass it is 30 away after three passes, and the timer clears.
        if (busy || here.distance_to(record.anchor) > STUCK_DISTANCE) {
            record.anchor = here;
            record.still = 0.0;
        } else {
            record.still += step;
        }
        if (record.lost >= STRAY_SECONDS || record.still >= STUCK_SECONDS) {
            bring_back(spider);
            _stray.erase(id);
        }
    }

    // Only a count changed by the drops above gets further, so a wave already over is not ended
    // again.
    if (static_cast<int64_t>(_alive.size()) == remaining) return;
    _recount();
    // Vanished creatures end the wave too, without the slow motion of a kill.
    if (remaining == 0) _finish();
}

void NightmareWave::bring_back(NightmareSpider* creature) {
    if (!creature) return;
    const Vector2 fire = _fire_position();
    Vector2 side = creature->get_global_position() - fire;
    if (side.length_squared() > 0.0f) {
        side = side.normalized();
    } else {
        const double angle = Random::shared().randf() * Math::TAU;
        side = Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
    // A creature 1000 east of the fire lands about 560 east of it and heads for a point 85 east.
    Vector2 point = fire + side * static_cast<float>(RETURN_DISTANCE);
    if (has_grid()) {
        // The landing cell is chosen before route_between refreshes the grid, so the refresh has
        // to come first here.
        _refresh_stale();
        point = cell_point(_open_cell_near(point));
    }
    creature->set_global_position(point);
    // A jump, not a glide across the valley.
    creature->reset_physics_interpolation();
    creature->waypoint = 0;
    creature->destination = fire + side * static_cast<float>(RETURN_GOAL);
    creature->route = route_between(point, creature->destination);
}
