/*
 * Ties a node's life in the tree to the playback state it owns. Entering the tree registers a
 * frame callback, which steps the playback with a position gain of 1 and no pan, and emits
 * finished when that step reports the end of the stream. Leaving the tree stops the sound.
 */
#include "engine/audio/audio_stream_player.h"

#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/core/math_funcs.h"

QCLASS_IMPL(AudioStreamPlayer)

void AudioStreamPlayer::_bind(ClassInfo& info) {
    info.property("volume_db", &AudioStreamPlayer::get_volume_db, &AudioStreamPlayer::set_volume_db);
    info.property("pitch_scale", &AudioStreamPlayer::get_pitch_scale, &AudioStreamPlayer::set_pitch_scale);
    info.property("bus", &AudioStreamPlayer::get_bus, &AudioStreamPlayer::set_bus);
    info.property("stream_paused", &AudioStreamPlayer::get_stream_paused,
                  &AudioStreamPlayer::set_stream_paused);
    info.property("playing", &AudioStreamPlayer::is_playing, &AudioStreamPlayer::set_playing);
    info.property("autoplay", &AudioStreamPlayer::autoplay);
}

void AudioStreamPlayer::set_volume_linear(float linear) {
    // An infinite or NaN level is dropped here, so the previous volume stays.
    if (std::isfinite(linear)) _playback.set_volume_db(static_cast<float>(Math::linear_to_db(linear)));
}

float AudioStreamPlayer::get_volume_linear() const {
    return static_cast<float>(Math::db_to_linear(_playback.get_volume_db()));
}

void AudioStreamPlayer::play(double from) {
    if (!is_inside_tree()) return;
    _playback.start(from);
}

void AudioStreamPlayer::_enter_tree() {
    _playback.enter_tree(this, [this] { _audio_frame(); });
    // Autoplay comes after the frame callback is registered, since those frames move the sound on.
    if (autoplay) play();
}

void AudioStreamPlayer::_exit_tree() {
    _playback.exit_tree(this);
}

void AudioStreamPlayer::_audio_frame() {
    if (_playback.frame(this, 1.0f, 0.0f, false)) finished.emit();
}
