#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// A sound to play: 16-bit samples, mono or stereo. Short files are decoded once and shared by every
// player; long ones (music) stay on disk and each playing voice streams its own copy.
class AudioStream {
public:
    // Files longer than this are streamed rather than decoded whole.
    static constexpr double STREAM_ABOVE_SECONDS = 10.0;

    // Decodes (or, when long, opens and checks) a WAV, Ogg Vorbis or MP3 file; the same path answers the
    // same shared stream. Null with the reason in last_error when the file is missing or not a sound.
    // Gap: logical resource paths ("assets/audio/...") are turned into files by ResourceLoader, which is
    // not part of this build yet; callers pass the file's path.
    static std::shared_ptr<AudioStream> load(const String& file_path, Error* error = nullptr);
    // A stream over samples made in code (interleaved when stereo).
    static std::shared_ptr<AudioStream> from_samples(int sample_rate, int channels,
                                                     std::vector<int16_t> samples);
    // Forgets the shared streams (a reload of the resources, and tests).
    static void clear_cache();

    int get_sample_rate() const { return _sample_rate; }
    int get_channels() const { return _channels; }
    int64_t get_frame_count() const { return _frames; }
    double get_length() const { return _sample_rate > 0 ? static_cast<double>(_frames) / _sample_rate : 0.0; }
    bool is_streamed() const { return _streamed; }
    const String& get_path() const { return _path; }
    // Decoded samples; empty for a streamed file.
    const std::vector<int16_t>& get_samples() const { return _samples; }

    // Whether a player starts the stream again at its end instead of finishing (music).
    bool loop = false;

    static String last_error;

private:
    int _sample_rate = 0;
    int _channels = 0;
    int64_t _frames = 0;
    bool _streamed = false;
    String _path;
    std::vector<int16_t> _samples;
};
