#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_stream.h"

// Playback through OpenAL Soft. Each voice is one source: a short stream plays from one buffer shared by
// every voice of that stream; a long one is decoded in chunks into a small queue of buffers of its own.
// When no output device can be opened the device renders to no output (a loopback device whose mix is
// thrown away), so a machine without sound still runs the game.
class OpenALDevice {
public:
    enum Output {
        OUTPUT_DEFAULT,  // the system's default device, else no output
        OUTPUT_NONE,     // no output: servers and tests that read the mix
    };

    // Null when not even the no-output device works; `warning` then, or when it fell back, says why.
    static std::unique_ptr<OpenALDevice> open(Output output, String* warning);
    ~OpenALDevice();
    OpenALDevice(const OpenALDevice&) = delete;
    OpenALDevice& operator=(const OpenALDevice&) = delete;

    bool is_no_output() const { return _loopback; }
    int get_mix_rate() const { return _mix_rate; }

    uint64_t create_voice(const std::shared_ptr<AudioStream>& stream);
    void free_voice(uint64_t voice);
    // Starts the voice from `from_seconds` (paused until voice_set says running).
    void voice_start(uint64_t voice, double from_seconds);
    // `pan` -1 (left) to 1 (right) places a positional voice; non-positional voices play centred.
    void voice_set(uint64_t voice, bool running, float gain, float pitch, float pan, bool positional);
    // The source's own state, for tests: its gain and whether it is playing now.
    float voice_get_gain(uint64_t voice) const;
    bool voice_is_playing(uint64_t voice) const;

    // Refills streamed voices; on no output, mixes `real_delta` seconds and drops them.
    void update(double real_delta);
    // No output only: mixes `frames` stereo frames and answers them (interleaved, -1 to 1).
    std::vector<float> render(int frames);

private:
    struct Voice;

    OpenALDevice() = default;
    // Makes the device's context current, or closes the device when it cannot.
    void _make_context(const ALCint* attrs);
    ALuint _shared_buffer(const std::shared_ptr<AudioStream>& stream);
    void _fill_stream(Voice& v);
    bool _refill(Voice& v, ALuint buffer);

    ALCdevice* _device = nullptr;
    ALCcontext* _context = nullptr;
    bool _loopback = false;
    int _mix_rate = 44100;
    uint64_t _next_voice = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Voice>> _voices;
    struct Shared {
        std::shared_ptr<AudioStream> stream;  // keeps the key alive
        ALuint buffer = 0;
    };
    std::unordered_map<const AudioStream*, Shared> _buffers;
    std::vector<float> _scratch;
};
