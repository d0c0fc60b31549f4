/*
 * Turns a sound file into 16-bit samples through libsndfile, or, for a long one, checks its header
 * and records only format and path. A load that fails returns null, with code and message set
 * together. Samples made in code pass the same channel and rate limits, and the placeholder is
 * built that way.
 */
#include "engine/audio/audio_stream.h"

#include <sndfile.h>

#include <fmt/core.h>

QCLASS_IMPL(AudioStream)

String AudioStream::last_error;

namespace {

// Anything outside these is not a sound file of ours, whatever its header claims.
constexpr int MIN_RATE = 8000;
constexpr int MAX_RATE = 192000;
// One hour at the highest rate, 691,200,000 frames; at 48,000 Hz the same count lasts four hours.
constexpr int64_t MAX_STREAMED_FRAMES = int64_t(MAX_RATE) * 60 * 60;

[[nodiscard]] Error fail(Error code, String message, Error& out) {
    AudioStream::last_error = std::move(message);
    out = code;
    return code;
}

}  // namespace

std::shared_ptr<AudioStream> AudioStream::load_from_file(const String& file_path, Error& error) {
    error = OK;
    SF_INFO info{};
    SNDFILE* file = sf_open(file_path.c_str(), SFM_READ, &info);
    if (!file) {
        // A failed sf_open does not tell a missing file from an unknown format, so a plain open
        // decides the code. A file that exists but cannot be read counts as not found.
        FILE* probe = std::fopen(file_path.c_str(), "rb");
        bool exists = probe != nullptr;
        if (probe) std::fclose(probe);
        // The code goes out through `error`.
        (void)fail(exists ? ERR_FILE_UNRECOGNIZED : ERR_FILE_NOT_FOUND,
                   fmt::format("Cannot open sound \"{}\": {}", file_path, sf_strerror(nullptr)), error);
        return nullptr;
    }
    auto stream = std::make_shared<AudioStream>();
    stream->_file = file_path;
    stream->_channels = info.channels;
    stream->_sample_rate = info.samplerate;
    stream->_frames = info.frames;
    // From here on failures are kept in `bad` instead of returning, so that sf_close is reached on
    // every path.
    Error bad = OK;
    if (info.channels < 1 || info.channels > 2) {
        bad = fail(
            ERR_FILE_UNRECOGNIZED,
            fmt::format("Sound \"{}\" has {} channels; only mono and stereo play", file_path, info.channels),
            error);
    } else if (info.samplerate < MIN_RATE || info.samplerate > MAX_RATE) {
        bad = fail(ERR_FILE_CORRUPT,
                   fmt::format("Sound \"{}\" has a sample rate of {}", file_path, info.samplerate), error);
    } else if (info.frames <= 0 || info.frames > MAX_STREAMED_FRAMES) {
        bad = fail(ERR_FILE_CORRUPT, fmt::format("Sound \"{}\" holds no playable frames", file_path), error);
    }
    if (bad == OK) {
        // Exactly ten seconds is still decoded. A streamed file's audio is not read here, so
        // damage past the header does not fail the load.
        if (stream->get_length() > STREAM_ABOVE_SECONDS) {
            stream->_streamed = true;
        } else {
            stream->_samples.resize(static_cast<size_t>(info.frames) * info.channels);
            // Counts in frames, not samples: one second of stereo at 44,100 Hz is 44,100 frames in
            // 88,200 samples.
            sf_count_t read = sf_readf_short(file, stream->_samples.data(), info.frames);
            if (read <= 0) {
                bad = fail(ERR_FILE_CORRUPT, fmt::format("Sound \"{}\" could not be decoded", file_path),
                           error);
            } else {
                // A file whose header promised more frames than it holds plays what it has.
                stream->_frames = read;
                stream->_samples.resize(static_cast<size_t>(read) * info.channels);
            }
        }
    }
    sf_close(file);
    if (bad != OK) return nullptr;
    return stream;
}

std::shared_ptr<AudioStream> AudioStream::from_samples(int sample_rate, int channels,
                                                       std::vector<int16_t> samples) {
    if (channels < 1 || channels > 2 || sample_rate < MIN_RATE || sample_rate > MAX_RATE) return nullptr;
    auto stream = std::make_shared<AudioStream>();
    stream->_sample_rate = sample_rate;
    stream->_channels = channels;
    // Drops an incomplete last frame: five stereo samples become four, which makes two frames.
    samples.resize(samples.size() - samples.size() % static_cast<size_t>(channels));
    stream->_frames = static_cast<int64_t>(samples.size()) / channels;
    // Moved only after the frames are counted, since the move empties `samples`.
    stream->_samples = std::move(samples);
    return stream;
}

std::shared_ptr<AudioStream> AudioStream::make_placeholder() {
    return from_samples(MIN_RATE, 1, std::vector<int16_t>(MIN_RATE / 4, 0));
}
