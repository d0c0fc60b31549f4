#pragma once

#include "engine/audio/audio_stream_playback.h"
#include "engine/core/signal.h"
#include "engine/scene/node2d.h"

// A sound at a place in the world: it fades with the distance to the listener (the centre of the view the
// current camera gives) by
// (1 - distance / max_distance) ^ attenuation, is silent beyond max_distance, and pans by how far left or
// right of the listener it is. It pauses with the tree unless its process mode says otherwise, and stops
// when it leaves the tree.
class AudioStreamPlayer2D : public Node2D {
    QCLASS(AudioStreamPlayer2D, Node2D)
public:
    void set_stream(const std::shared_ptr<AudioStream>& stream) { _playback.set_stream(stream); }
    const std::shared_ptr<AudioStream>& get_stream() const { return _playback.get_stream(); }
    void set_volume_db(float db) { _playback.set_volume_db(db); }
    float get_volume_db() const { return _playback.get_volume_db(); }
    void set_pitch_scale(float pitch) { _playback.set_pitch_scale(pitch); }
    float get_pitch_scale() const { return _playback.get_pitch_scale(); }
    void set_bus(const StringName& bus) { _playback.bus = bus; }
    StringName get_bus() const { return _playback.bus; }
    void set_stream_paused(bool paused) { _playback.stream_paused = paused; }
    bool get_stream_paused() const { return _playback.stream_paused; }
    void set_max_distance(float distance);
    float get_max_distance() const { return _max_distance; }
    void set_attenuation(float exponent);
    float get_attenuation() const { return _attenuation; }
    bool autoplay = false;

    void play(double from = 0.0);
    void stop() { _playback.stop(); }
    bool is_playing() const { return _playback.is_playing(); }
    // The "playing" property: true starts from the beginning, false stops.
    void set_playing(bool playing) {
        if (playing) {
            play();
        } else {
            stop();
        }
    }
    double get_playback_position() const { return _playback.get_position(); }
    void seek(double to) { _playback.seek(to); }
    double get_stream_length() const { return get_stream() ? get_stream()->get_length() : 0.0; }

    // The distance factor at `distance` from the listener: 1 at the listener, 0 at max_distance and beyond.
    float attenuation_at(float distance) const;
    // -1 (all left) to 1 (all right): how far left or right of the listener it is, against half the
    // width of the world that the screen shows.
    float get_pan() const;
    // The linear gain heard now: volume x bus chain x distance factor, 0 while not running.
    float get_effective_gain() const;
    const AudioStreamPlayback& get_playback() const { return _playback; }

    Signal<> finished;

    void _enter_tree() override;
    void _exit_tree() override;
    static void _bind(ClassInfo& info);

private:
    void _audio_frame();
    float _distance_gain() const;
    // The listener's world position and the half width of the view.
    void _listener(Vector2& position, float& half_width) const;

    AudioStreamPlayback _playback;
    float _max_distance = 2000.0f;
    float _attenuation = 1.0f;
};
