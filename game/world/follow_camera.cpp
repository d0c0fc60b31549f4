/*
 * Drives a 2D camera in two separate layers: the node's position follows the target, and the
 * camera's offset carries the shakes. Each physics step stores the target's newest position beside
 * the one before it; each drawn frame blends the two, adds target_offset and an eased look-ahead,
 * and writes the position. Tremor, trauma and kick are summed in screen pixels, then scaled by the
 * setting and divided by the zoom. Other code reaches it through add_trauma, snap_to_target and
 * the realm change signal. _ready has to resolve the target before it snaps, as a snap without a
 * target does nothing.
 */
#include "game/world/follow_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/viewport.h"
#include "game/services/services.h"
#include "game/services/settings.h"

QCLASS_IMPL(FollowCamera)

namespace {

// A tunable keeps its bounds; a value that is not a number would poison every frame after it.
void bounded(double& field, double value, double lo, double hi) {
    // The finite test has to come first, because std::clamp hands a NaN straight back: both of its
    // comparisons are false. Infinity is refused too, while a finite 500 for bounds of 0 to 200 is
    // stored as 200.
    if (std::isfinite(value)) field = std::clamp(value, lo, hi);
}

// The offset of the second noise channel along the clock, so the two axes shake independently.
constexpr double SECOND_CHANNEL = 57.0;

const StringName& velocity_name() {
    static const StringName name("velocity");
    return name;
}

}  // namespace

void FollowCamera::_bind(ClassInfo& info) {
    info.property("target_path", &FollowCamera::target_path);
    info.property("target_offset", &FollowCamera::target_offset);
    info.property("look_ahead_time", &FollowCamera::get_look_ahead_time, &FollowCamera::set_look_ahead_time);
    info.property("max_look_ahead", &FollowCamera::get_max_look_ahead, &FollowCamera::set_max_look_ahead);
    info.property("vertical_look_ahead", &FollowCamera::get_vertical_look_ahead,
                  &FollowCamera::set_vertical_look_ahead);
    info.property("look_ahead_smooth_time", &FollowCamera::get_look_ahead_smooth_time,
                  &FollowCamera::set_look_ahead_smooth_time);
    info.property("teleport_distance", &FollowCamera::get_teleport_distance,
                  &FollowCamera::set_teleport_distance);
    info.property("nightmare_shake_pixels", &FollowCamera::get_nightmare_shake_pixels,
                  &FollowCamera::set_nightmare_shake_pixels);
    info.property("nightmare_shake_seconds", &FollowCamera::get_nightmare_shake_seconds,
                  &FollowCamera::set_nightmare_shake_seconds);
    info.property("trauma_pixels", &FollowCamera::get_trauma_pixels, &FollowCamera::set_trauma_pixels);
    info.property("trauma_decay", &FollowCamera::get_trauma_decay, &FollowCamera::set_trauma_decay);
    info.property("trauma_frequency", &FollowCamera::get_trauma_frequency,
                  &FollowCamera::set_trauma_frequency);
    info.property("kick_pixels", &FollowCamera::get_kick_pixels, &FollowCamera::set_kick_pixels);
}

// An infinite clock means that no tremor runs: adding a delta leaves it infinite, and tremor_at
// gives zero for a time past its length.
FollowCamera::FollowCamera() : _tremor_clock(std::numeric_limits<double>::infinity()) {
    _noise.seed = 0;
    _noise.frequency = 1.0;
    _noise.fractal_type = GradientNoise::FRACTAL_NONE;
}

void FollowCamera::set_look_ahead_time(double s) {
    bounded(_look_ahead_time, s, 0.0, 1.0);
}
void FollowCamera::set_max_look_ahead(double px) {
    bounded(_max_look_ahead, px, 0.0, 200.0);
}
void FollowCamera::set_vertical_look_ahead(double share) {
    bounded(_vertical_look_ahead, share, 0.0, 1.0);
}
void FollowCamera::set_look_ahead_smooth_time(double s) {
    bounded(_look_ahead_smooth_time, s, 0.01, 2.0);
}
void FollowCamera::set_teleport_distance(double px) {
    bounded(_teleport_distance, px, 16.0, 4096.0);
}
void FollowCamera::set_nightmare_shake_pixels(double px) {
    bounded(_nightmare_shake_pixels, px, 0.0, 8.0);
}
void FollowCamera::set_nightmare_shake_seconds(double s) {
    // tremor_at divides by this length, so the floor must stay above zero.
    bounded(_nightmare_shake_seconds, s, 0.1, 2.0);
}
void FollowCamera::set_trauma_pixels(double px) {
    bounded(_trauma_pixels, px, 0.0, 24.0);
}
void FollowCamera::set_trauma_decay(double per_second) {
    bounded(_trauma_decay, per_second, 0.1, 10.0);
}
void FollowCamera::set_trauma_frequency(double hz) {
    bounded(_trauma_frequency, hz, 1.0, 60.0);
}
void FollowCamera::set_kick_pixels(double px) {
    bounded(_kick_pixels, px, 0.0, 24.0);
}

FollowCamera* FollowCamera::current(const SceneTree* tree) {
    if (!tree) return nullptr;
    return dynamic_cast<FollowCamera*>(tree->get_root_viewport()->get_camera_2d());
}

void FollowCamera::_ready() {
    // The camera places itself on every drawn frame from its own blended samples of the target; the
    // engine's blend of tick poses must not be laid over that a second time.
    set_physics_interpolated(false);
    set_physics_process_priority(PHYSICS_PRIORITY);
    _target = target_path.empty() ? nullptr : get_node_as<Node2D>(target_path);
    make_current();
    snap_to_target();
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect(this, &FollowCamera::_on_realm_changed);
    set_offset(Vector2());
}

void FollowCamera::snap_to_target() {
    Node2D* target = _target.get();
    if (!target) return;
    // With both samples equal, the blend in _process gives this point at every fraction, so no
    // sweep from the old place is drawn.
    _previous_sample = _current_sample = target->get_global_position();
    _look_ahead = SmoothedVector{};
    set_global_position(_current_sample + target_offset);
    reset_physics_interpolation();
}

void FollowCamera::_physics_process(double) {
    Node2D* target = _target.get();
    if (!target) return;
    _previous_sample = _current_sample;
    _current_sample = target->get_global_position();
    // At the default 256, a move of 300 pixels in one tick snaps, while one of 200 is blended over
    // the drawn frames.
    if (static_cast<double>(_previous_sample.distance_to(_current_sample)) > _teleport_distance)
        snap_to_target();
}

Vector2 FollowCamera::lead_for(Vector2 velocity) const {
    if (!velocity.is_finite()) return Vector2();
    // At the defaults a velocity of (100, 100) leads by (25, 15): 100 * 0.25 across, and that
    // times 0.6 down. A velocity of (400, 0) would lead by 100 and is cut to 40.
    Vector2 lead(static_cast<float>(velocity.x * _look_ahead_time),
                 static_cast<float>(velocity.y * _look_ahead_time * _vertical_look_ahead));
    return lead.limit_length(static_cast<float>(_max_look_ahead));
}

void FollowCamera::_process(double delta) {
    // Runs before the target test, so the shakes still play out when there is nothing to follow.
    _shake(delta);
    Node2D* target = _target.get();
    if (!target) return;
    Vector2 lead;
    Variant velocity = target->get(velocity_name());
    // A target without a Vector2 velocity leaves the lead at zero, and the look-ahead then eases
    // back to nothing.
    if (const Vector2* v = velocity.get_if<Vector2>()) lead = lead_for(*v);
    _look_ahead.step(lead, _look_ahead_smooth_time, delta);
    SceneTree* tree = get_tree();
    const double f =
        tree->is_physics_interpolation_enabled() ? tree->get_physics_interpolation_fraction() : 1.0;
    Vector2 focus = _previous_sample.lerp(_current_sample, static_cast<float>(f));
    set_global_position(focus + target_offset + _look_ahead.value);
}

void FollowCamera::add_trauma(double amount, Vector2 direction) {
    // Only a real, positive shake adds anything: a negative one would leave trauma below zero and
    // swallow the next hits, and a value that is not a number would shake the view forever.
    if (!(amount > 0.0) || !std::isfinite(amount)) return;
    _trauma = std::min(1.0, _trauma + amount);
    // The trauma is already added, so a hit without a direction still shakes the view; it only
    // gives no kick.
    if (!direction.is_finite() || direction == Vector2()) return;
    const auto reach = static_cast<float>(_kick_pixels);
    // The limit applies to the sum of old and new kick: at 6 pixels, two kicks of 0.7 the same way
    // in one frame give 4.2 and then 6, not 8.4.
    _kick.value = (_kick.value + direction.normalized() * static_cast<float>(_kick_pixels * amount))
                      .limit_length(reach);
}

void FollowCamera::_on_realm_changed(DimensionManager::Realm realm) {
    _tremor_clock = realm == DimensionManager::NIGHTMARE ? 0.0 : std::numeric_limits<double>::infinity();
    set_offset(Vector2());
}

Vector2 FollowCamera::tremor_at(double e) const {
    const double length = _nightmare_shake_seconds;
    // The negated test also catches NaN, and the second one catches the idle, infinite clock.
    if (!(e >= 0.0) || e >= length) return Vector2();
    const double r = 1.0 - e / length;
    const double v = std::clamp(e / TREMOR_SWELL, 0.0, 1.0);
    // A smoothstep swell times a quadratic fall, zero at both ends. With a length of 0.65, e =
    // 0.06 gives v = 1 and r of about 0.91, so the envelope is about 0.82.
    const double envelope = (3.0 * v * v - 2.0 * v * v * v) * r * r;
    // Incommensurate sines: a buzz that never settles into a visible pattern over its short life.
    Vector2 tremor(static_cast<float>((std::sin(69.0 * e) + 0.35 * std::sin(113.0 * e)) / 1.35),
                   static_cast<float>((std::sin(83.0 * e) + 0.35 * std::sin(137.0 * e)) / 1.35));
    // Dividing by 1.35, the sum of the two amplitudes, holds each axis within 1, but a diagonal
    // could still reach 1.41; the limit keeps the whole displacement within the set pixels.
    return tremor.limit_length(1.0f) * static_cast<float>(_nightmare_shake_pixels * envelope);
}

void FollowCamera::_shake(double delta) {
    _tremor_clock += delta;
    Vector2 screen = tremor_at(_tremor_clock);
    if (_trauma > 0.0) {
        _trauma_clock += delta * _trauma_frequency;
        // Squaring lets weak shakes fade out softly: of 9 pixels, trauma 1 gives all and trauma
        // 0.5 only 2.25. The decay comes after this, so a hit shows its full strength first.
        const double strength = _trauma * _trauma * _trauma_pixels;
        screen +=
            Vector2(static_cast<float>(_noise.get_noise_2d(_trauma_clock, 0.0) * strength),
                    static_cast<float>(_noise.get_noise_2d(0.0, _trauma_clock + SECOND_CHANNEL) * strength));
        _trauma = std::max(0.0, _trauma - _trauma_decay * delta);
    }
    screen += _kick.step(Vector2(), KICK_SMOOTH_TIME, delta);
    double factor = 1.0;
    if (const Settings* settings = Services::settings(get_tree())) factor = settings->screen_shake;
    // The division turns screen pixels into world units: 6 pixels at zoom 2 become an offset of 3.
    const Vector2 zoom = get_zoom();
    set_offset(Vector2(static_cast<float>(screen.x * factor / zoom.x),
                       static_cast<float>(screen.y * factor / zoom.y)));
}
