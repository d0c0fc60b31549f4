#include "engine/audio/audio_stream.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

class AudioStreamTest : public testing::Test {
protected:
    void SetUp() override {
        AudioStream::clear_cache();
        dir = std::filesystem::temp_directory_path() /
              ("quorvel-audio-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        AudioStream::clear_cache();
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
        std::vector<short> frames(static_cast<size_t>(seconds * rate) * channels);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<short>(6000 * std::sin(static_cast<double>(i / channels) * 0.05));
        sf_writef_short(f, frames.data(), static_cast<sf_count_t>(frames.size() / channels));
        sf_close(f);
        return true;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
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
        ASSERT_TRUE(write(r.name, r.format, 1.0, r.channels)) << sf_strerror(nullptr);
        Error err = FAILED;
        auto s = AudioStream::load(path(r.name), &err);
        ASSERT_NE(s, nullptr) << AudioStream::last_error;
        EXPECT_EQ(err, OK);
        EXPECT_EQ(s->get_channels(), r.channels);
        EXPECT_FALSE(s->is_streamed());
        // Lossy coders pad a little at the ends.
        EXPECT_NEAR(s->get_length(), 1.0, 0.1);
        EXPECT_EQ(s->get_samples().size(), static_cast<size_t>(s->get_frame_count() * r.channels));
    }
}

TEST_F(AudioStreamTest, ShortSoundsAreSharedAndLongOnesStreamed) {
    ASSERT_TRUE(write("short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5));
    ASSERT_TRUE(
        write("music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, AudioStream::STREAM_ABOVE_SECONDS + 1, 1, 8000));
    auto a = AudioStream::load(path("short.wav"));
    auto b = AudioStream::load(path("short.wav"));
    EXPECT_EQ(a, b);
    auto music = AudioStream::load(path("music.wav"));
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->is_streamed());
    EXPECT_TRUE(music->get_samples().empty());
    EXPECT_NEAR(music->get_length(), AudioStream::STREAM_ABOVE_SECONDS + 1, 1e-6);
}

TEST_F(AudioStreamTest, MissingOrBrokenFilesGiveAClearError) {
    Error err = OK;
    EXPECT_EQ(AudioStream::load(path("nothing.wav"), &err), nullptr);
    EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
    EXPECT_NE(AudioStream::last_error.find("nothing.wav"), std::string::npos);

    std::ofstream(path("noise.wav"), std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    EXPECT_EQ(AudioStream::load(path("noise.wav"), &err), nullptr);
    EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);

    ASSERT_TRUE(write("surround.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.1, 6));
    EXPECT_EQ(AudioStream::load(path("surround.wav"), &err), nullptr);
    EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(AudioStream::from_samples(22050, 3, {1, 2, 3}), nullptr);
}
