#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/error.h"
#include "engine/io/resource.h"

// A sound to play: 16-bit samples, mono or stereo. Loaded by logical path through ResourceLoader, which
// shares it: short files are decoded once for every player; long ones (music) stay on disk and each
// playing voice streams its own copy.
class AudioStream : public Resource {
    QCLASS(AudioStream, Resource)
public:
    // Files longer than this are streamed rather than decoded whole.
    static constexpr double STREAM_ABOVE_SECONDS = 10.0;

    // Decodes (or, when long, opens and checks) a WAV, Ogg Vorbis or MP3 file. Null with the reason in
    // last_error when the file is missing or not a sound.
    static std::shared_ptr<AudioStream> load_from_file(const String& file_path, Error& error);
    // What a missing sound plays: a quarter second of silence, so its player still finishes.
    static std::shared_ptr<AudioStream> make_placeholder();
    // A stream over samples made in code (interleaved when stereo).
    static std::shared_ptr<AudioStream> from_samples(int sample_rate, int channels,
                                                     std::vector<int16_t> samples);

    int get_sample_rate() const { return _sample_rate; }
    int get_channels() const { return _channels; }
    int64_t get_frame_count() const { return _frames; }
    double get_length() const { return _sample_rate > 0 ? static_cast<double>(_frames) / _sample_rate : 0.0; }
    bool is_streamed() const { return _streamed; }
    const String& get_file() const { return _file; }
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
    String _file;
    std::vector<int16_t> _samples;
};
