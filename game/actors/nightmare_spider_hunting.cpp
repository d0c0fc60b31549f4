// The creature's mind on every physics tick: whom it hunts and when it gives up, how it walks the
// routes the wave plans and cuts their corners, how it notices that it is stuck and gets free, and how a
// wild creature wanders about its home. Only where the world is simulated.
#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/creature_wave.h"
#include "game/actors/fire_ward.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/nightmare_spider_tables.h"
#include "game/actors/player.h"
#include "game/network/session.h"

using namespace NightmareSpiderTables;

namespace {

Vector2 fade(Vector2 knockback, double by) {
    return knockback.move_toward(Vector2(), static_cast<float>(by));
}

}  // namespace

double NightmareSpider::_count_down(double remaining, double delta) {
    const double left = remaining - delta;
    return left > 1e-9 ? left : 0.0;
}

void NightmareSpider::_build_queries() {
    const uint32_t mask = WORLD_LAYER | STRUCTURES_LAYER;
    _sight.collision_mask = mask;
    _sight.exclude = {get_instance_id()};
    _passage.shape = std::make_shared<CircleShape2D>(static_cast<float>(std::max(1.0, _stats.radius - 1.0)));
    _passage.collision_mask = get_collision_mask();
    _passage.exclude = {get_instance_id()};
}

bool NightmareSpider::_sees(Vector2 point) {
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!space) return false;
    _sight.from = get_global_position();
    _sight.to = point;
    return !space->intersect_ray(_sight).has_value();
}

bool NightmareSpider::_body_clear(Vector2 point) {
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!space) return false;
    _passage.transform.origin = get_global_position();
    _passage.motion = point - get_global_position();
    return space->cast_motion(_passage).safe >= 1.0f;
}

Player* NightmareSpider::_nearest_prey() const {
    return Player::nearest_alive(this);
}

void NightmareSpider::_physics_process(double delta) {
    // With time stopped nothing moves, and a step of zero must not enter the stride's division.
    if (!(delta > 0.0)) return;
    if (!Session::runs_rules(this)) {
        _present_replica(delta);
        return;
    }
    _stagger_guard = _count_down(_stagger_guard, delta);
    if (!dead) _update_aggro();
    _fade_flash(delta);

    if (_freeze > 0.0) {
        // A hitstop holds the creature still, shaking; the blow's push waits for it to end.
        _freeze = _count_down(_freeze, delta);
        if (_freeze > 0.0) {
            _tremble();
        } else {
            if (_sprite) _sprite->set_offset(resting_offset());
            _sync_overlay();
            _knockback = _pending_knockback;
        }
        return;
    }
    if (dead) {
        _slide_dead(delta);
        return;
    }

    _cooldown = _count_down(_cooldown, delta);
    _snared = _count_down(_snared, delta);
    _slowed = _count_down(_slowed, delta);
    _stagger = _count_down(_stagger, delta);
    if (is_striking())
        _advance_strike(delta);
    else
        _try_strike();

    bool moving = false;
    if (_snared > 0.0) {
        _knockback = Vector2();
        velocity = (_snare_point - get_global_position()) * static_cast<float>(SNARE_PULL);
        move_and_slide();
    } else if (is_striking()) {
        // A striking creature does not walk; only a blow moves it.
        velocity = _knockback;
        _knockback = fade(_knockback, KNOCKBACK_FADE * delta);
        move_and_slide();
    } else {
        if (hunter && !_track_prey(delta)) {
            hunter = false;
            if (wave) rerouted.emit(this);
        }
        moving = _march(delta);
        if (_is_wild() && !hunter) _roam(moving, delta);
    }
    _animate(moving, delta);
}

void NightmareSpider::_update_aggro() {
    Player* prey = _nearest_prey();
    bool should = false;
    if (prey) {
        const double d = get_global_position().distance_to(prey->get_global_position());
        const double notice = _is_wild() ? ROAM_AGGRO_RANGE : AGGRO_RANGE;
        should = wave != nullptr || (hunter ? d <= LEASH_RANGE : d <= notice);
    }
    if (should == hunter) return;
    hunter = should;
    // A fresh hunt may ask for its first route at once.
    _replan = 0.0;
    if (!hunter) _give_up();
}

void NightmareSpider::_give_up() {
    if (_is_wild()) {
        _wander_to(_home_destination);
        return;
    }
    const Vector2 here = get_global_position();
    Vector2 point = _home_destination;
    if (const FireWard* f = FireWard::of(fire.get()); f && !f->is_out()) {
        // Each gathers on its own side of the fire; one standing on the fire's very spot takes the
        // near side.
        Vector2 side = (here - f->ward_centre()).normalized();
        if (side == Vector2()) side = Vector2(0.0f, 1.0f);
        point = f->ward_centre() + side * static_cast<float>(GATHER_DISTANCE);
    }
    destination = point;
    if (wave)
        route = wave->route_between(here, point);
    else
        route = {point};
    waypoint = 0;
}

bool NightmareSpider::_track_prey(double delta) {
    Player* prey = _nearest_prey();
    if (!prey) return false;
    _replan = _count_down(_replan, delta);
    const Vector2 here = get_global_position();
    const Vector2 there = prey->get_global_position();
    const double d = here.distance_to(there);
    // Both tests reach only as far as the pounce, and a spitter's stand lies inside it.
    const bool sees = d < POUNCE_RANGE && _sees(there);
    const bool near = sees && _body_clear(there);

    if (is_spitter() && sees && d <= SPIT_SHARE * reach) {
        route.clear();
        waypoint = 0;
        destination = here;
        return true;
    }
    if (near || !wave) {
        route.clear();
        waypoint = 0;
        destination = there;
        return true;
    }
    if (_replan <= 0.0 || route.empty()) {
        _replan = d > FAR_RANGE ? REPLAN * FAR_REPLAN : REPLAN;
        const bool spent = route.empty() || waypoint >= static_cast<int>(route.size());
        if (spent || there.distance_to(destination) > REPLAN_MOVED) {
            route = wave->route_between(here, there);
            waypoint = 0;
            destination = there;
        }
    }
    return true;
}

bool NightmareSpider::_march(double delta) {
    const int count = static_cast<int>(route.size());
    waypoint = std::max(0, waypoint);
    while (waypoint < count &&
           get_global_position().distance_to(route[waypoint] + spread) <= WAYPOINT_REACHED)
        ++waypoint;
    _look -= delta;
    if (_look <= 0.0) {
        _look = LOOK_SECONDS;
        _look_ahead();
    }

    const Vector2 here = get_global_position();
    const bool done = waypoint >= static_cast<int>(route.size());
    const Vector2 target = done ? destination : route[waypoint] + spread;
    const double distance = here.distance_to(target);
    Vector2 heading = (target - here).normalized();
    const double pace = speed * (_slowed > 0.0 ? _slow_factor : 1.0);
    double stride = _stagger > 0.0 ? 0.0 : std::min(pace, distance / delta);
    // Walled off at the end of its route, it waits rather than pressing into what is in the way.
    if (_walled_off && done) stride = 0.0;
    if (_sidestep > 0.0 && stride > 0.0) {
        _sidestep = _count_down(_sidestep, delta);
        heading = _sidestep_direction;
        stride = pace;
    }

    velocity = heading * static_cast<float>(stride) + _knockback;
    _knockback = fade(_knockback, KNOCKBACK_FADE * delta);
    move_and_slide();
    if (stride > 0.0) _heading = heading;

    _reroute_wait = _count_down(_reroute_wait, delta);
    if (stride > 0.0 && _reroute_wait <= 0.0) {
        // Pressing squarely into a fence: the route was planned before the fence stood.
        for (int i = 0; i < get_slide_collision_count(); ++i) {
            const KinematicCollision2D& contact = get_slide_collision(i);
            if (!dynamic_cast<Structure*>(contact.get_collider())) continue;
            if (heading.dot(-contact.get_normal()) <= FENCE_FACING) continue;
            _reroute_wait = REROUTE_WAIT;
            rerouted.emit(this);
            break;
        }
    }
    _watch_headway(distance < HEADWAY_IGNORE ? 0.0 : stride, pace, heading, delta);
    return get_real_velocity().length() > MOVING_SPEED;
}

void NightmareSpider::_look_ahead() {
    const int count = static_cast<int>(route.size());
    // Farthest first, so the creature cuts the grid route's corners and staircases.
    for (int i = std::min(count - 1, waypoint + LOOK_WAYPOINTS); i > waypoint; --i) {
        if (_body_clear(route[i] + spread)) {
            waypoint = i;
            break;
        }
    }
    _walled_off = wave != nullptr && waypoint >= count && !_body_clear(destination);
}

void NightmareSpider::_watch_headway(double stride, double pace, Vector2 heading, double delta) {
    const Vector2 here = get_global_position();
    if (stride <= 0.0 || !_headway_from) {
        _headway_from = here;
        _headway_time = 0.0;
        return;
    }
    _headway_time += delta;
    if (_headway_time < HEADWAY_SECONDS) return;
    if (here.distance_to(*_headway_from) >= pace * HEADWAY_SECONDS * HEADWAY_SHARE) {
        _stalls = 0;
    } else {
        ++_stalls;
        _look = 0.0;
        if (wave) rerouted.emit(this);
        if (_stalls >= 2) {
            // Two stalls one way, the next two the other, so a creature caught on a corner tries both.
            _sidestep = SIDESTEP_SECONDS;
            const bool first_way = _stalls % 4 < 2;
            _sidestep_direction = first_way ? Vector2(heading.y, -heading.x) : Vector2(-heading.y, heading.x);
        }
    }
    _headway_from = get_global_position();
    _headway_time = 0.0;
}

void NightmareSpider::_roam(bool moving, double delta) {
    if (get_global_position().distance_to(destination) > ROAM_ARRIVED && moving) return;
    // The rest counts down only once it has arrived or stopped.
    _roam_wait = _count_down(_roam_wait, delta);
    if (_roam_wait > 0.0) return;
    Pcg32& rng = Random::shared();
    const double angle = rng.randf() * Math::TAU;
    const double distance = ROAM_RADIUS * std::sqrt(rng.randf());
    _wander_to(_home_destination + Vector2(1.0f, 0.0f).rotated(angle) * static_cast<float>(distance));
}

void NightmareSpider::_wander_to(Vector2 point) {
    destination = point;
    route = {point};
    waypoint = 0;
    _roam_wait = Random::shared().randf_range(ROAM_WAIT_MIN, ROAM_WAIT_MAX);
}
