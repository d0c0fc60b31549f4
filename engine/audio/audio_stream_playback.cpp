/*
 * Tracks the position from frame time rather than from the device, so a sound ends on time even
 * with no output open. Each frame polls the server, advances the position, then brings the device
 * voice in line with it. Starting and seeking only clear `_voice_started`; the next sync creates
 * or restarts the voice.
 */
#include "engine/audio/audio_stream_playback.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/core/math_funcs.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"

AudioStreamPlayback::~AudioStreamPlayback() {
    _drop_voice();
}

void AudioStreamPlayback::_drop_voice() {
    AudioServer* server = AudioServer::get_singleton();
    // A voice number means something only to the device that made it, so one from an older
    // generation is forgotten, not freed.
    if (_voice && server->get_device() && server->get_device_generation() == _voice_generation)
        server->get_device()->free_voice(_voice);
    _voice = 0;
    _voice_started = false;
}

void AudioStreamPlayback::set_stream(const std::shared_ptr<AudioStream>& stream) {
    if (stream == _stream) return;
    stop();
    _drop_voice();
    _stream = stream;
}

void AudioStreamPlayback::start(double from) {
    if (!_stream) return;
    _playing = true;
    // Set before the seek because seek ignores a `from` that is not finite; the sound then starts
    // at 0.
    _position = 0.0;
    seek(from);
    _voice_started = false;
}

void AudioStreamPlayback::stop() {
    _playing = false;
    _position = 0.0;
    // A stopped player gives its source back: players kept around silent must not use up the device's.
    _drop_voice();
}

void AudioStreamPlayback::seek(double to) {
    if (!_stream || !std::isfinite(to)) return;
    double length = _stream->get_length();
    _position = std::clamp(to, 0.0, length);
    _voice_started = false;  // the voice starts again from here at the next sync
}

bool AudioStreamPlayback::advance(double real_seconds, double pitch) {
    if (!_playing || !_stream) return false;
    // Written as a negation so that NaN is turned away too.
    if (!(real_seconds > 0.0) || !std::isfinite(real_seconds)) return false;
    double rate = std::isfinite(pitch) && pitch > 0.0 ? pitch : 1.0;
    double length = _stream->get_length();
    _position += real_seconds * rate;
    if (_position < length) return false;
    if (_stream->loop && length > 0.0) {
        // Keeps the overshoot: at 7.5 s in a 3 s loop the position becomes 1.5. An empty looping
        // stream skips this and finishes.
        _position = std::fmod(_position, length);
        return false;
    }
    stop();
    return true;
}

void AudioStreamPlayback::sync(bool running, float gain, float pitch, float pan, bool positional) {
    // Recorded before the device check, so it is kept with no output open.
    _last_gain = running ? gain : 0.0f;
    AudioServer* server = AudioServer::get_singleton();
    OpenALDevice* device = server->get_device();
    if (!device || !_stream) return;
    if (_voice && _voice_generation != server->get_device_generation()) {
        _voice = 0;  // made on a device that has closed
        _voice_started = false;
    }
    if (!_playing) return;
    if (!_voice) {
        _voice = device->create_voice(_stream);
        _voice_generation = server->get_device_generation();
        _voice_started = false;
        // The next sync tries again, and the voice then starts at the position reached by that
        // time.
        if (!_voice) return;
    }
    if (!_voice_started) {
        device->voice_start(_voice, _position);
        _voice_started = true;
    }
    device->voice_set(_voice, running, gain, pitch, pan, positional);
}

float AudioStreamPlayback::effective_gain(bool can_process, float position_gain) const {
    if (!is_running(can_process)) return 0.0f;
    double gain = Math::db_to_linear(_volume_db) * AudioServer::get_singleton()->get_bus_chain_gain(bus) *
                  position_gain;
    // An infinite volume times a muted chain's 0 gives NaN, which becomes silence here.
    return std::isfinite(gain) ? static_cast<float>(gain) : 0.0f;
}

bool AudioStreamPlayback::frame(const Node* player, float position_gain, float pan, bool positional) {
    SceneTree* tree = player->get_tree();
    double real_delta = tree->get_process_real_delta();
    AudioServer::get_singleton()->poll(tree->get_process_frames(), real_delta);
    bool can_process = player->can_process();
    bool finished = false;
    if (is_running(can_process)) finished = advance(real_delta, _pitch_scale);
    // Asks is_running again because advance may just have stopped the sound.
    sync(is_running(can_process), effective_gain(can_process, position_gain), _pitch_scale, pan, positional);
    return finished;
}

void AudioStreamPlayback::set_volume_db(float db) {
    if (!std::isnan(db)) _volume_db = db;
}

void AudioStreamPlayback::set_pitch_scale(float pitch) {
    if (std::isfinite(pitch) && pitch > 0.0f) _pitch_scale = pitch;
}

void AudioStreamPlayback::enter_tree(Node* player, std::function<void()> on_frame) {
    _frame_connection = player->get_tree()->process_frame.connect(std::move(on_frame), player);
}

void AudioStreamPlayback::exit_tree(Node* player) {
    stop();
    // With playback stopped this makes no new voice; it sets the last gain to 0.
    sync(false, 0.0f, _pitch_scale, 0.0f, false);
    // Needs the tree, so it must run while the player can still reach it.
    player->get_tree()->process_frame.disconnect(_frame_connection);
    _frame_connection = 0;
}
