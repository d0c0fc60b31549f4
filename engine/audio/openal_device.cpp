/*
 * Plays sound through OpenAL sources, each addressed by a voice number. A voice is created,
 * started at a position and then told on later calls how loud it is and whether it runs; starting
 * alone makes no sound. Short streams attach a cached buffer, while streamed ones read their file
 * into a small queue that update has to keep filled. With no output device, update also mixes the
 * elapsed time itself, since nothing else would move the sources on. The AL calls here rely on the
 * context made current in open.
 */
#include "engine/audio/openal_device.h"

#include <AL/alext.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Three chunks of 8192 frames hold 24576 frames, about 0.56 seconds at 44100 Hz and pitch 1. That
// is how long a streamed voice can go without an update before it runs dry.
constexpr int STREAM_BUFFERS = 3;
constexpr int STREAM_CHUNK_FRAMES = 8192;
// A stalled frame loop (a debugger, a long load) must not make one update mix minutes of sound.
constexpr double MAX_RENDER_SECONDS = 0.25;

ALenum format_of(int channels) {
    return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Probing a machine with no sound card makes the ALSA library print a dozen error lines. Its error hook is
// pointed at nothing while the device opens; the one warning line says what happened instead.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void alsa_silent(const char*, int, const char*, int, const char*, ...) {}

// Silences ALSA for as long as the object lives. The library is looked up at run time, so a
// machine without it skips every step.
class QuietAlsa {
public:
    QuietAlsa() {
        _lib = dlopen("libasound.so.2", RTLD_LAZY);
        if (_lib) _set = reinterpret_cast<SetHandler>(dlsym(_lib, "snd_lib_error_set_handler"));
        if (_set) _set(&alsa_silent);
    }
    ~QuietAlsa() {
        // A null handler puts ALSA's default one back. This comes before dlclose, which gives up
        // the handle the function was found through.
        if (_set) _set(nullptr);
        if (_lib) dlclose(_lib);
    }

private:
    using SetHandler = int (*)(AlsaErrorHandler);
    void* _lib = nullptr;
    SetHandler _set = nullptr;
};

}  // namespace

struct OpenALDevice::Voice {
    std::shared_ptr<AudioStream> stream;
    ALuint source = 0;
    ALuint buffers[STREAM_BUFFERS] = {};
    SNDFILE* file = nullptr;
    // Set when a read yields no frames; voice_start clears it after opening or reusing the file.
    bool file_done = false;
    bool started = false;
    // The last state asked for through voice_set, kept so that play and pause are issued only when
    // it changes.
    bool running = false;
    std::vector<int16_t> chunk;
};

std::unique_ptr<OpenALDevice> OpenALDevice::open(Output output, String* warning) {
    // OpenAL Soft reports every failed backend on stderr unless told otherwise; a user who set a level
    // keeps it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    std::unique_ptr<OpenALDevice> d(new OpenALDevice());
    if (output == OUTPUT_DEFAULT) {
        QuietAlsa quiet;
        d->_device = alcOpenDevice(nullptr);
        if (d->_device) d->_make_context(nullptr);
        // Tested again because _make_context closes the device and nulls the pointer when the
        // context fails. Both kinds of failure then reach the loopback branch below.
        if (d->_device) {
            ALCint rate = 0;
            alcGetIntegerv(d->_device, ALC_FREQUENCY, 1, &rate);
            if (rate > 0) d->_mix_rate = rate;
        } else if (warning) {
            *warning = "Sound: no output device could be opened; playing to no output";
        }
    }
    if (!d->_device) {
        auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")
                ? alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT")
                : nullptr);
        if (open_loopback) d->_device = open_loopback(nullptr);
        if (d->_device) {
            // Stereo floats are the layout render sizes its buffer for: two floats per frame.
            const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                    ALC_STEREO_SOFT,
                                    ALC_FORMAT_TYPE_SOFT,
                                    ALC_FLOAT_SOFT,
                                    ALC_FREQUENCY,
                                    d->_mix_rate,
                                    0};
            d->_make_context(attrs);
        }
        if (!d->_device) {
            if (warning)
                *warning = "Sound: no output device and no silent output could be opened; sound is off";
            return nullptr;
        }
        d->_loopback = true;
    }
    // Distance is ours (the 2D curve); OpenAL only mixes, pans and resamples.
    alDistanceModel(AL_NONE);
    return d;
}

void OpenALDevice::_make_context(const ALCint* attrs) {
    _context = alcCreateContext(_device, attrs);
    if (_context && alcMakeContextCurrent(_context)) return;
    if (_context) alcDestroyContext(_context);
    _context = nullptr;
    alcCloseDevice(_device);
    _device = nullptr;
}

OpenALDevice::~OpenALDevice() {
    // The ids are copied first because free_voice erases from the map being walked. Voices go
    // before the shared buffers, since OpenAL refuses to delete a buffer still attached to a
    // source, and all of it happens while the context is current.
    std::vector<uint64_t> ids;
    for (const auto& [id, v] : _voices) ids.push_back(id);
    for (uint64_t id : ids) free_voice(id);
    for (auto& [key, shared] : _buffers) alDeleteBuffers(1, &shared.buffer);
    _buffers.clear();
    alcMakeContextCurrent(nullptr);
    if (_context) alcDestroyContext(_context);
    if (_device) alcCloseDevice(_device);
}

ALuint OpenALDevice::_shared_buffer(const std::shared_ptr<AudioStream>& stream) {
    // The cache is keyed by address, and its entry holds the stream, so the address cannot be
    // reused by another stream while the entry exists. Entries stay until the device is destroyed,
    // even when no voice uses them.
    auto it = _buffers.find(stream.get());
    if (it != _buffers.end()) return it->second.buffer;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const auto& samples = stream->get_samples();
    alBufferData(buffer, format_of(stream->get_channels()), samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), stream->get_sample_rate());
    _buffers[stream.get()] = Shared{stream, buffer};
    return buffer;
}

uint64_t OpenALDevice::create_voice(const std::shared_ptr<AudioStream>& stream) {
    if (!stream || stream->get_frame_count() <= 0) return 0;
    auto v = std::make_unique<Voice>();
    v->stream = stream;
    // Clears any earlier error, so the check after alGenSources speaks only of that call.
    alGetError();
    alGenSources(1, &v->source);
    if (alGetError() != AL_NO_ERROR) return 0;  // out of sources: this sound stays silent
    alSourcef(v->source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
    if (stream->is_streamed()) {
        alGenBuffers(STREAM_BUFFERS, v->buffers);
        v->chunk.resize(static_cast<size_t>(STREAM_CHUNK_FRAMES) * stream->get_channels());
    }
    // Counting up before use makes the first id 1, which leaves 0 to mean no voice.
    uint64_t id = ++_next_voice;
    _voices[id] = std::move(v);
    return id;
}

void OpenALDevice::free_voice(uint64_t voice) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    Voice& v = *it->second;
    alSourceStop(v.source);
    // Detaching empties the source's queue, which has to happen before the voice's own buffers can
    // be deleted.
    alSourcei(v.source, AL_BUFFER, 0);
    alDeleteSources(1, &v.source);
    if (v.stream->is_streamed()) alDeleteBuffers(STREAM_BUFFERS, v.buffers);
    if (v.file) sf_close(v.file);
    _voices.erase(it);
}

bool OpenALDevice::_refill(Voice& v, ALuint buffer) {
    if (!v.file || v.file_done) return false;
    const int channels = v.stream->get_channels();
    // Counts are in frames, while the chunk is indexed in samples. If a looping stereo file has
    // 3000 frames left, the second read starts at sample 6000 and asks for the other 5192 frames.
    sf_count_t got = sf_readf_short(v.file, v.chunk.data(), STREAM_CHUNK_FRAMES);
    if (got < STREAM_CHUNK_FRAMES && v.stream->loop) {
        // Music loops seamlessly: the chunk goes on from the file's start.
        sf_seek(v.file, 0, SEEK_SET);
        sf_count_t more = sf_readf_short(v.file, v.chunk.data() + got * channels, STREAM_CHUNK_FRAMES - got);
        if (more > 0) got += more;
    }
    // Nothing left to read: the buffer stays out of the queue and the source plays out what is
    // already queued.
    if (got <= 0) {
        v.file_done = true;
        return false;
    }
    alBufferData(buffer, format_of(channels), v.chunk.data(),
                 static_cast<ALsizei>(got * channels * sizeof(int16_t)), v.stream->get_sample_rate());
    alSourceQueueBuffers(v.source, 1, &buffer);
    return true;
}

void OpenALDevice::_fill_stream(Voice& v) {
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    // Only buffers the source has finished can be unqueued. They come back oldest first and rejoin
    // at the tail, which keeps the chunks in file order.
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(v.source, 1, &buffer);
        _refill(v, buffer);
    }
}

void OpenALDevice::voice_start(uint64_t voice, double from_seconds) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    Voice& v = *it->second;
    // The source must be stopped before its buffer can be changed; clearing it also drops chunks
    // queued from the old position.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    const auto& s = v.stream;
    double from = std::clamp(from_seconds, 0.0, s->get_length());
    if (s->is_streamed()) {
        // The file is opened on the first start and kept, so later starts only seek.
        if (!v.file) {
            SF_INFO info{};
            v.file = sf_open(s->get_file().c_str(), SFM_READ, &info);
        }
        if (!v.file) return;  // the file went away since it was checked: this voice stays silent
        v.file_done = false;
        // Seconds become a frame number: 1.5 seconds at 44100 Hz is frame 66150.
        sf_seek(v.file, static_cast<sf_count_t>(from * s->get_sample_rate()), SEEK_SET);
        for (ALuint b : v.buffers)
            if (!_refill(v, b)) break;
        // Source looping would repeat the queued chunks and never report them as processed.
        // Streamed loops are made in _refill instead, by reading on from the start of the file.
        alSourcei(v.source, AL_LOOPING, AL_FALSE);
    } else {
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(_shared_buffer(s)));
        alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
        alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(from));
    }
    v.started = true;
    // Reset so that the next voice_set asking to run sees a change and calls play.
    v.running = false;
}

void OpenALDevice::voice_set(uint64_t voice, bool running, float gain, float pitch, float pan,
                             bool positional) {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return;
    Voice& v = *it->second;
    alSourcef(v.source, AL_GAIN, std::isfinite(gain) ? std::max(0.0f, gain) : 0.0f);
    alSourcef(v.source, AL_PITCH, std::isfinite(pitch) && pitch > 0.0f ? pitch : 1.0f);
    if (positional) {
        float p = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
        // Places the source on a half circle of radius 1 in front of the listener, so panning
        // changes the direction but not the distance. A pan of 0.6 gives z = -0.8.
        alSource3f(v.source, AL_POSITION, p, 0.0f, -std::sqrt(1.0f - p * p));
    } else {
        alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    if (!v.started) return;
    if (running && !v.running) {
        alSourcePlay(v.source);
    } else if (!running && v.running) {
        alSourcePause(v.source);
    }
    v.running = running;
}

float OpenALDevice::voice_get_gain(uint64_t voice) const {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return 0.0f;
    ALfloat gain = 0.0f;
    alGetSourcef(it->second->source, AL_GAIN, &gain);
    return gain;
}

bool OpenALDevice::voice_is_playing(uint64_t voice) const {
    auto it = _voices.find(voice);
    if (it == _voices.end()) return false;
    ALint state = 0;
    alGetSourcei(it->second->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void OpenALDevice::update(double real_delta) {
    for (auto& [id, vp] : _voices) {
        Voice& v = *vp;
        if (!v.started || !v.stream->is_streamed()) continue;
        _fill_stream(v);
        // A frame loop that stalled past the queued chunks starves the source; it resumes where it was.
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        ALint queued = 0;
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        // Checking the wanted state keeps a paused voice from being restarted, and an empty queue
        // means there is nothing to resume.
        if (v.running && state == AL_STOPPED && queued > 0) alSourcePlay(v.source);
    }
    if (_loopback && real_delta > 0.0) {
        // At 44100 Hz a step of 0.1 seconds mixes 4410 frames; a stall of 2 seconds is cut to 0.25
        // and mixes 11025.
        int frames = static_cast<int>(std::min(real_delta, MAX_RENDER_SECONDS) * _mix_rate);
        if (frames > 0) render(frames);
    }
}

std::vector<float> OpenALDevice::render(int frames) {
    if (!_loopback || frames <= 0) return {};
    static auto render_samples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(_device, "alcRenderSamplesSOFT"));
    if (!render_samples) return {};
    _scratch.resize(static_cast<size_t>(frames) * 2);
    render_samples(_device, _scratch.data(), frames);
    return _scratch;
}
