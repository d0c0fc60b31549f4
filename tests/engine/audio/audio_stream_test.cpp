/*
 * Checks that sound files load into an AudioStream, both straight from a file path and through
 * ResourceLoader by logical path. The fixture gives each test its own temporary folder, points
 * QUORVEL_RESOURCES at it and clears the loader's state. The tests then write tones there with
 * libsndfile, load them back and compare length, channels, sharing and error codes. Teardown
 * restores the variable before it resets the loader, so a later test does not inherit the deleted
 * folder as its root.
 */
#include "engine/audio/audio_stream.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/io/resource_loader.h"

namespace {

class AudioStreamTest : public testing::Test {
protected:
    // The folder doubles as the resource root, so logical paths find the files written here.
    void SetUp() override {
        // The process id and the test name keep runs in parallel, and tests within one run, from
        // sharing a folder.
        dir = std::filesystem::temp_directory_path() /
              ("quorvel-audio-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "assets" / "audio");
        const char* old = std::getenv("QUORVEL_RESOURCES");
        // Whether the variable existed is kept apart from its value, so TearDown can unset it
        // instead of leaving it defined. The value is copied because setenv may invalidate the
        // pointer that getenv returned.
        had_old = old != nullptr;
        if (old) old_value = old;
        setenv("QUORVEL_RESOURCES", dir.c_str(), 1);
        // Must follow setenv: a root or a sound kept from an earlier test would otherwise hide the
        // new folder.
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
    }
    void TearDown() override {
        if (had_old) {
            setenv("QUORVEL_RESOURCES", old_value.c_str(), 1);
        } else {
            unsetenv("QUORVEL_RESOURCES");
        }
        ResourceLoader::reset_resource_root();
        ResourceLoader::clear_cache();
        std::filesystem::remove_all(dir);
    }

    // Writes `seconds` of a tone in the given format; false when this libsndfile cannot write it.
    bool write(const std::string& name, int format, double seconds, int channels = 1, int rate = 22050) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        SNDFILE* f = sf_open((dir / name).c_str(), SFM_WRITE, &info);
        if (!f) return false;
        // Samples are interleaved. The cast cuts to whole frames before multiplying, so 0.5
        // seconds at 22050 Hz gives 11025 frames, and no frame is left half filled.
        std::vector<short> frames(static_cast<size_t>(seconds * rate) * channels);
        // Dividing by the channel count gives every channel of a frame the same value: in stereo,
        // samples 6 and 7 both belong to frame 3. A peak of 6000 stays far from the 16-bit limit,
        // so nothing clips.
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<short>(6000 * std::sin(static_cast<double>(i / channels) * 0.05));
        // This call counts frames, not single samples.
        sf_writef_short(f, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
        sf_close(f);
        return true;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    bool had_old = false;
    std::string old_value;
};

}  // namespace

TEST_F(AudioStreamTest, WavOggAndMp3DecodeToTheirLength) {
    struct Row {
        const char* name;
        int format;
        int channels;
    };
    const Row rows[] = {
        {"chop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
        {"rain.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
        {"death.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // With a null handle, sf_strerror reports why the last open failed, which is the case
        // where write returns false.
        ASSERT_TRUE(write(r.name, r.format, 1.0, r.channels)) << sf_strerror(nullptr);
        Error err = FAILED;
        auto s = AudioStream::load_from_file(path(r.name), err);
        ASSERT_NE(s, nullptr) << AudioStream::last_error;
        EXPECT_EQ(err, OK);
        EXPECT_EQ(s->get_channels(), r.channels);
        EXPECT_FALSE(s->is_streamed());
        // Lossy coders pad a little at the ends.
        EXPECT_NEAR(s->get_length(), 1.0, 0.1);
        EXPECT_EQ(s->get_samples().size(), static_cast<size_t>(s->get_frame_count() * r.channels));
    }
}

TEST_F(AudioStreamTest, ByLogicalPathSoundsAreSharedLongOnesStreamedAndMissingOnesSilent) {
    ASSERT_TRUE(write("assets/audio/short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5));
    // One second over the threshold makes this sound stream. The low rate and single channel keep
    // the file small.
    ASSERT_TRUE(write("assets/audio/music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS,
                      AudioStream::STREAM_ABOVE_SECONDS + 1, 1, 8000));
    auto a = ResourceLoader::load<AudioStream>("assets/audio/short.wav");
    // The name without its extension must find the same sound. Only the samples are compared here,
    // while the next line checks that repeating the exact path returns the same object.
    auto b = ResourceLoader::load<AudioStream>("assets/audio/short");
    EXPECT_EQ(a, ResourceLoader::load<AudioStream>("assets/audio/short.wav"));
    EXPECT_FALSE(a->is_placeholder());
    EXPECT_EQ(a->get_samples(), b->get_samples());
    EXPECT_FALSE(a->is_streamed());
    auto music = ResourceLoader::load<AudioStream>("assets/audio/music.ogg");
    EXPECT_TRUE(music->is_streamed());
    EXPECT_TRUE(music->get_samples().empty());
    EXPECT_NEAR(music->get_length(), AudioStream::STREAM_ABOVE_SECONDS + 1, 0.05);

    testing::internal::CaptureStderr();
    auto missing = ResourceLoader::load<AudioStream>("assets/audio/gone.wav");
    std::string warned = testing::internal::GetCapturedStderr();
    EXPECT_NE(warned.find("assets/audio/gone.wav"), std::string::npos);
    ASSERT_NE(missing, nullptr);
    // A missing sound still yields a usable object, a placeholder of a quarter second, so callers
    // need no null check on this route. load_from_file, by contrast, returns null and an error.
    EXPECT_TRUE(missing->is_placeholder());
    EXPECT_NEAR(missing->get_length(), 0.25, 1e-9);
}

TEST_F(AudioStreamTest, MissingOrBrokenFilesGiveAClearError) {
    Error err = OK;
    EXPECT_EQ(AudioStream::load_from_file(path("nothing.wav"), err), nullptr);
    EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
    EXPECT_NE(AudioStream::last_error.find("nothing.wav"), std::string::npos);

    std::ofstream(path("noise.wav"), std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    EXPECT_EQ(AudioStream::load_from_file(path("noise.wav"), err), nullptr);
    EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);

    // Six channels make a valid WAV file that is still refused, with the same code as an
    // unreadable one. from_samples refuses three channels in the same way, by returning null.
    ASSERT_TRUE(write("surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 6));
    EXPECT_EQ(AudioStream::load_from_file(path("surround.wav"), err), nullptr);
    EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(AudioStream::from_samples(22050, 3, {1, 2, 3}), nullptr);
}
