/*
 * Gives a playback a place in the world by working out two numbers on each frame: a distance gain
 * and a pan. Both start from the listener, which is the centre of the root viewport's visible
 * world rectangle. The frame callback hands them to the shared playback and emits finished when
 * the stream ends. The same distance gain feeds the effective gain that callers can ask for.
 */
#include "engine/audio/audio_stream_player_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

QCLASS_IMPL(AudioStreamPlayer2D)

void AudioStreamPlayer2D::_bind(ClassInfo& info) {
    info.property("volume_db", &AudioStreamPlayer2D::get_volume_db, &AudioStreamPlayer2D::set_volume_db);
    info.property("pitch_scale", &AudioStreamPlayer2D::get_pitch_scale,
                  &AudioStreamPlayer2D::set_pitch_scale);
    info.property("bus", &AudioStreamPlayer2D::get_bus, &AudioStreamPlayer2D::set_bus);
    info.property("stream_paused", &AudioStreamPlayer2D::get_stream_paused,
                  &AudioStreamPlayer2D::set_stream_paused);
    info.property("max_distance", &AudioStreamPlayer2D::get_max_distance,
                  &AudioStreamPlayer2D::set_max_distance);
    info.property("attenuation", &AudioStreamPlayer2D::get_attenuation,
                  &AudioStreamPlayer2D::set_attenuation);
    info.property("playing", &AudioStreamPlayer2D::is_playing, &AudioStreamPlayer2D::set_playing);
    info.property("autoplay", &AudioStreamPlayer2D::autoplay);
}

void AudioStreamPlayer2D::set_max_distance(float distance) {
    // A refused value leaves the old one in place. Being above 0 matters because attenuation_at
    // divides by it.
    if (std::isfinite(distance) && distance > 0.0f) _max_distance = distance;
}

void AudioStreamPlayer2D::set_attenuation(float exponent) {
    if (std::isfinite(exponent) && exponent >= 0.0f) _attenuation = exponent;
}

float AudioStreamPlayer2D::attenuation_at(float distance) const {
    // The negated test also catches NaN, which fails every comparison. With max_distance 2000, a
    // distance of 500 leaves 0.75: attenuation 1 gives a gain of 0.75, attenuation 2 gives 0.5625.
    if (!(distance >= 0.0f) || distance > _max_distance) return 0.0f;
    return static_cast<float>(std::pow(std::max(0.0f, 1.0f - distance / _max_distance), _attenuation));
}

void AudioStreamPlayer2D::_listener(Vector2& position, float& half_width) const {
    position = Vector2();
    // A zero half width is what a node outside the tree reports, and get_pan reads it as centred.
    half_width = 0.0f;
    if (!is_inside_tree()) return;
    Rect2 view = get_tree()->get_root_viewport()->get_visible_world_rect();
    position = view.get_center();
    half_width = view.size.x * 0.5f;
}

float AudioStreamPlayer2D::_distance_gain() const {
    Vector2 listener;
    float half_width;
    _listener(listener, half_width);
    return attenuation_at(listener.distance_to(get_global_position()));
}

float AudioStreamPlayer2D::get_pan() const {
    Vector2 listener;
    float half_width;
    _listener(listener, half_width);
    if (!(half_width > 0.0f)) return 0.0f;
    // With the listener at x 1000 and a half width of 960, a sound at x 1480 pans to 0.5; past the
    // screen edge the pan stays at 1 or -1.
    float pan = (get_global_position().x - listener.x) / half_width;
    return std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
}

float AudioStreamPlayer2D::get_effective_gain() const {
    return _playback.effective_gain(can_process(), _distance_gain());
}

void AudioStreamPlayer2D::play(double from) {
    if (!is_inside_tree()) return;
    _playback.start(from);
}

void AudioStreamPlayer2D::_enter_tree() {
    _playback.enter_tree(this, [this] { _audio_frame(); });
    if (autoplay) play();
}

void AudioStreamPlayer2D::_exit_tree() {
    _playback.exit_tree(this);
}

void AudioStreamPlayer2D::_audio_frame() {
    if (_playback.frame(this, _distance_gain(), get_pan(), true)) finished.emit();
}
