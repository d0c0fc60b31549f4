#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/audio/audio_stream.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"

class Node;

// The playing state that both stream players share: where in the stream it is, whether it runs, and the
// device voice that makes it heard. The position advances by real time times the pitch, with or without
// a device, so what a headless run "plays" is what a windowed one would.
class AudioStreamPlayback {
public:
    AudioStreamPlayback() = default;
    AudioStreamPlayback(const AudioStreamPlayback&) = delete;
    AudioStreamPlayback& operator=(const AudioStreamPlayback&) = delete;
    ~AudioStreamPlayback();

    void set_stream(const std::shared_ptr<AudioStream>& stream);
    const std::shared_ptr<AudioStream>& get_stream() const { return _stream; }

    // Starts from `from` seconds (clamped into the stream); nothing without a stream.
    void start(double from);
    void stop();
    bool is_playing() const { return _playing; }
    double get_position() const { return _position; }
    void seek(double to);

    // Moves on by `real_seconds` at `pitch`. Answers true when a stream that does not loop reached its
    // end in this step: it is stopped then.
    bool advance(double real_seconds, double pitch);
    // Tells the device voice how to sound now; makes the voice when a device has opened since.
    void sync(bool running, float gain, float pitch, float pan, bool positional);

    // The player's own settings, shared by both kinds of player. A volume that is not a number and a
    // pitch that is not above 0 are refused.
    void set_volume_db(float db);
    float get_volume_db() const { return _volume_db; }
    void set_pitch_scale(float pitch);
    float get_pitch_scale() const { return _pitch_scale; }
    StringName bus{"Master"};
    bool stream_paused = false;

    // A player entering the tree hears every frame (also while paused, to know it is paused) through
    // `on_frame`; leaving it stops the sound.
    void enter_tree(Node* player, std::function<void()> on_frame);
    void exit_tree(Node* player);

    // One frame of a player in the tree: it runs when playing, not paused by the player and allowed by the
    // tree's pause; the voice then sounds at volume x bus chain x `position_gain`. Answers true when the
    // stream finished.
    bool frame(const Node* player, float position_gain, float pan, bool positional);
    // The linear gain heard now at `position_gain`; 0 while not running.
    float effective_gain(bool can_process, float position_gain) const;
    bool is_running(bool can_process) const { return _playing && !stream_paused && can_process; }

    // The gain and running state last handed to the voice, for tests.
    float get_last_gain() const { return _last_gain; }
    uint64_t get_voice() const { return _voice; }

private:
    void _drop_voice();

    std::shared_ptr<AudioStream> _stream;
    bool _playing = false;
    double _position = 0.0;
    uint64_t _voice = 0;
    uint64_t _voice_generation = 0;
    bool _voice_started = false;
    float _last_gain = 0.0f;
    float _volume_db = 0.0f;
    float _pitch_scale = 1.0f;
    ConnectionId _frame_connection = 0;
};
