// How a player moves: the desired velocity and the rate toward it, the speed factors, the wall glide,
// the slide along what it meets, dashes, webs and teleports.

#include <algorithm>

#include "engine/core/math_funcs.h"
#include "game/actors/lantern.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"

double Player::rate_toward(Vector2 current, Vector2 desired) const {
    if (desired.is_zero_approx()) return _tuning.deceleration;
    if (current.is_zero_approx()) return _tuning.acceleration;
    // Turning costs more the further the new heading is from the old: a reversal bites hardest, so
    // changing direction feels weighty without making a straight start sluggish.
    double a = current.normalized().dot(desired.normalized());
    return _tuning.turn_acceleration + (_tuning.acceleration - _tuning.turn_acceleration) * (a + 1.0) / 2.0;
}

void Player::choose_desired(const MoveState& state, Vector2& desired, double& rate, double delta) {
    const Vector2 wanted = _motion.move_input * static_cast<float>(_tuning.max_speed);
    if (state.locked) {
        desired = Vector2();
        rate = _tuning.deceleration;
        return;
    }
    if (state.attacking && state.bow) {
        desired = glide(wanted * static_cast<float>(BOW_MOVE_SPEED), delta);
    } else if (state.committed) {
        // A melee stroke plants the feet until its follow-through is done.
        desired = Vector2();
        rate = COMMITTED_RATE;
        return;
    } else if (state.attacking) {
        desired = glide(wanted * static_cast<float>(SWING_MOVE_SPEED), delta);
    } else {
        // There is no walking pace: free movement always runs.
        double factor = SPRINT_MULTIPLIER * (state.wolf ? WOLF_SPEED : 1.0);
        desired = glide(wanted * static_cast<float>(factor), delta);
    }
    rate = rate_toward(velocity, desired);
}

Vector2 Player::apply_speed_factors(Vector2 desired, const MoveState& state) {
    double factor = 1.0;
    if (state.haste) factor *= SPEED_POTION_MULTIPLIER;
    if (state.bold) factor *= BOLD_SPEED;
    if (state.overdrive) factor *= OVERDRIVE_MULTIPLIER;
    if (state.slowed) factor *= WEB_SLOW_MULTIPLIER;
    return desired * static_cast<float>(factor);
}

double Player::glide_keep(double sideways) const {
    return std::max(sideways,
                    _tuning.glide_speed *
                        Math::smoothstep(_tuning.glide_dead_zone, 3.0 * _tuning.glide_dead_zone, sideways));
}

Vector2 Player::glide(Vector2 desired, double delta) {
    if (desired.is_zero_approx()) return desired;
    // An overlap at the start counts as a contact, or players creep into walls a margin at a time.
    if (!test_move(get_global_transform(), desired * static_cast<float>(delta), &_probe, safe_margin))
        return desired;
    const Vector2 n = _probe.normal;
    const float into = desired.dot(n);
    if (into >= 0.0f) return desired;
    const Vector2 tangent = desired - n * into;
    const float speed = desired.length();
    const double sideways = tangent.length() / speed;
    // Pushing almost straight in stands still rather than sliding off sideways by accident.
    if (sideways <= _tuning.glide_dead_zone) return Vector2();
    return tangent.normalized() * static_cast<float>(speed * glide_keep(sideways));
}

void Player::_tick_web(double delta, bool& rooted, bool& slowed) {
    const double root = _timed.web_remaining;
    rooted = root > 0.0;
    slowed = !rooted && _timed.web_slow_remaining > 0.0;
    // The slow begins only once the root is over, even inside one tick.
    _timed.web_slow_remaining = _count_down(_timed.web_slow_remaining, std::max(0.0, delta - root));
    _timed.web_remaining = _count_down(root, delta);
}

void Player::_move(const MoveState& state, Vector2 desired, double rate, double delta) {
    const Vector2 from = get_global_position();
    const bool dashing = _dash_time > 0.0 && !state.locked;
    _evading_this_tick = dashing || _roll_time > 0.0;
    if (get_role() == Role::REMOTE_CONTROLLED) {
        _dash_time = _count_down(_dash_time, delta);
        _roll_time = _count_down(_roll_time, delta);
        // The guest moves its own avatar; its copy here follows what the guest reports.
        _follow_reports(state, delta);
    } else if (dashing) {
        _dash(state.slowed, delta);
    } else {
        velocity = velocity.move_toward(desired, static_cast<float>(rate * delta));
        _move_gliding();
    }
    _motion.travel_velocity =
        delta > 0.0 ? (get_global_position() - from) / static_cast<float>(delta) : Vector2();
}

void Player::_move_gliding() {
    // The body's own slide: each contact takes the velocity's part into the surface and the rest of the
    // motion goes on along it, up to `max_slides` passes.
    move_and_slide();
}

void Player::_dash(bool slowed, double delta) {
    _dash_time = _count_down(_dash_time, delta);
    velocity = _aim_direction * static_cast<float>(_dash_speed * (slowed ? WEB_SLOW_MULTIPLIER : 1.0));
    // A dash is a straight lunge: it stops at what it meets instead of skating along it.
    move_and_collide(velocity * static_cast<float>(delta), false, safe_margin);
    if (_dash_time <= 0.0) velocity = Vector2();
}

void Player::teleport(Vector2 to) {
    if (get_role() == Role::REMOTE_CONTROLLED) {
        // The guest learns of the jump by the new counter and drops everything it predicted before it.
        ++_net.net_teleport_counter;
        _net.net_teleport_position = to;
        _reports.clear();
        _net.network_ack = -1.0;
    }
    set_global_position(to);
    velocity = Vector2();
    _motion.travel_velocity = Vector2();
    reset_physics_interpolation();
    if (_view.lantern) _view.lantern->snap();
}
