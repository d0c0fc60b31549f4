#pragma once

#include "engine/audio/audio_stream_playback.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"

// A sound heard the same wherever the camera is: music and interface sounds. It follows its process
// mode, so a player set to run always keeps playing while the tree is paused; it stops when it leaves
// the tree.
class AudioStreamPlayer : public Node {
    QCLASS(AudioStreamPlayer, Node)
public:
    void set_stream(const std::shared_ptr<AudioStream>& stream) { _playback.set_stream(stream); }
    const std::shared_ptr<AudioStream>& get_stream() const { return _playback.get_stream(); }
    void set_volume_db(float db) { _playback.set_volume_db(db); }
    float get_volume_db() const { return _playback.get_volume_db(); }
    // Music fades work on a linear level (0 to 1).
    void set_volume_linear(float linear);
    float get_volume_linear() const;
    // Above 0; also the playing speed.
    void set_pitch_scale(float pitch) { _playback.set_pitch_scale(pitch); }
    float get_pitch_scale() const { return _playback.get_pitch_scale(); }
    void set_bus(const StringName& bus) { _playback.bus = bus; }
    StringName get_bus() const { return _playback.bus; }
    void set_stream_paused(bool paused) { _playback.stream_paused = paused; }
    bool get_stream_paused() const { return _playback.stream_paused; }
    bool autoplay = false;

    // Starts from `from` seconds; only inside the tree.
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
    // The linear gain heard now: volume times the bus chain, 0 while not running.
    float get_effective_gain() const { return _playback.effective_gain(can_process(), 1.0f); }
    const AudioStreamPlayback& get_playback() const { return _playback; }

    // The stream reached its end (never for a looping stream).
    Signal<> finished;

    void _enter_tree() override;
    void _exit_tree() override;
    static void _bind(ClassInfo& info);

private:
    void _audio_frame();

    AudioStreamPlayback _playback;
};
