/*
 * Drives the audio server, its players and the OpenAL device together, and judges the result by
 * the mixed samples. The fixture opens the device with no output, so render hands the mix back to
 * the test and no sound hardware is needed. Tests add players to a scene tree, advance it by
 * frames and then ask the device about the voice behind each player. The server is a singleton, so
 * each test resets it at both ends to keep devices and voices from leaking into the next.
 */
#include "engine/audio/openal_device.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player.h"
#include "engine/audio/audio_stream_player_2d.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/warning_capture.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// At the default rate a 441 Hz tone repeats every 100 samples, so a window of 4410 frames holds
// 44.1 cycles and its loudness hardly depends on where the window starts.
std::shared_ptr<AudioStream> tone(double seconds, int rate = 44100) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(6000 * std::sin(2 * 3.14159265 * 441 * static_cast<double>(i) / rate));
    return AudioStream::from_samples(rate, 1, std::move(samples));
}

// The loudness of the mix's last `tail` frames, both channels.
double rms(const std::vector<float>& mix, size_t tail) {
    double sum = 0;
    // The mix is interleaved stereo, so a tail of 4410 frames is 8820 floats. The clamp keeps the
    // start index from wrapping below zero when the mix is shorter, and an empty mix gives 0
    // instead of a division by zero.
    size_t n = std::min(tail * 2, mix.size());
    for (size_t i = mix.size() - n; i < mix.size(); ++i) sum += double(mix[i]) * mix[i];
    return n ? std::sqrt(sum / n) : 0.0;
}

class OpenALDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        server().reset();
        // ASSERT stops the set-up here, so a device that fails to open is never dereferenced on
        // the next line.
        ASSERT_EQ(server().open_device(OpenALDevice::OUTPUT_NONE), OK);
        ASSERT_TRUE(server().get_device()->is_no_output());
        auto* camera = new Camera2D();  // the listener, at the origin
        tree.get_root()->add_child(camera);
        camera->make_current();
    }
    void TearDown() override { server().reset(); }
    static AudioServer& server() { return *AudioServer::get_singleton(); }
    OpenALDevice& device() { return *server().get_device(); }

    // How loud a 2D sound at `distance` below the listener comes out of the mix.
    double loudness_at(float distance) {
        auto* p = new AudioStreamPlayer2D();
        p->set_stream(stream);
        p->set_max_distance(1400.0f);
        p->set_attenuation(1.6f);
        p->set_position(Vector2(0, distance));
        tree.get_root()->add_child(p);
        p->play();
        // One frame passes before the voice's own gain is compared with the gain the player worked
        // out.
        tree.advance(FRAME);
        EXPECT_NEAR(device().voice_get_gain(p->get_playback().get_voice()), p->get_effective_gain(), 1e-6);
        // Only the second half of the rendered frames is measured, which keeps any ramp at the
        // start of the sound out of the level.
        double level = rms(device().render(8820), 4410);
        // The player goes before the next call, so each measurement hears a single sound.
        p->free();
        return level;
    }

    SceneTree tree;
    std::shared_ptr<AudioStream> stream = tone(2.0);
};

}  // namespace

TEST_F(OpenALDeviceTest, APositionalSoundIsMixedAtTheGainTheCurvePredicts) {
    double at_listener = loudness_at(0.0f);
    double at_half = loudness_at(700.0f);
    double at_three_quarters = loudness_at(1050.0f);
    double at_edge = loudness_at(1400.0f);
    // Guards the ratios below: a silent mix would otherwise divide by zero.
    ASSERT_GT(at_listener, 0.01);
    // The expected gain is (1 - distance / max_distance) raised to the attenuation. At 700 of 1400
    // that is 0.5^1.6, about 0.33, and at 1050 it is 0.25^1.6, about 0.11. Dividing by the level
    // at the listener cancels the tone's own loudness.
    EXPECT_NEAR(at_half / at_listener, std::pow(0.5, 1.6), 0.01);
    EXPECT_NEAR(at_three_quarters / at_listener, std::pow(0.25, 1.6), 0.01);
    EXPECT_LT(at_edge, 1e-4);
}

TEST_F(OpenALDeviceTest, PausingTheTreeHaltsWorldVoicesButNotInterfaceVoices) {
    auto* world = new AudioStreamPlayer2D();
    world->set_stream(stream);
    tree.get_root()->add_child(world);
    auto* ui = new AudioStreamPlayer();
    ui->set_stream(stream);
    // This mode keeps the node processing while the tree is paused, and its voice must follow
    // suit. The world player keeps the default mode and halts.
    ui->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    tree.get_root()->add_child(ui);
    world->play();
    ui->play();
    tree.advance(FRAME);
    EXPECT_TRUE(device().voice_is_playing(world->get_playback().get_voice()));
    tree.set_pause(true);
    // Voices are checked a frame after each change of the pause state, not straight after
    // set_pause.
    tree.advance(FRAME);
    EXPECT_FALSE(device().voice_is_playing(world->get_playback().get_voice()));
    EXPECT_TRUE(device().voice_is_playing(ui->get_playback().get_voice()));
    tree.set_pause(false);
    tree.advance(FRAME);
    EXPECT_TRUE(device().voice_is_playing(world->get_playback().get_voice()));
    world->free();
    tree.advance(FRAME);
}

TEST_F(OpenALDeviceTest, LongMusicStreamsThroughItsQueueAndLoops) {
    auto dir = std::filesystem::temp_directory_path() / ("quorvel-music-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto file = (dir / "camp.wav").string();
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Eleven seconds of stereo at 8000 Hz. The length has to stay above the streaming threshold,
    // which the is_streamed check below confirms.
    std::vector<short> frames(8000 * 2 * 11);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<short>(5000 * std::sin(double(i / 2) * 0.3));
    sf_writef_short(f, frames.data(), 8000 * 11);
    sf_close(f);

    Error err = FAILED;
    auto music = AudioStream::load_from_file(file, err);
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->is_streamed());
    music->loop = true;
    auto* voice = new AudioStreamPlayer();
    voice->set_stream(music);
    tree.get_root()->add_child(voice);
    // Starts 0.1 seconds before the end. The 30 frames that follow last 0.5 seconds, so the
    // position wraps to 10.9 + 0.5 - 11 = 0.4.
    voice->play(10.9);
    // Past the file's end: the queue wraps to the start and keeps sounding.
    for (int i = 0; i < 30; ++i) tree.advance(FRAME);
    EXPECT_TRUE(voice->is_playing());
    EXPECT_NEAR(voice->get_playback_position(), 0.4, 1e-6);
    EXPECT_TRUE(device().voice_is_playing(voice->get_playback().get_voice()));
    EXPECT_GT(rms(device().render(2000), 1000), 0.01);
    voice->free();
    std::filesystem::remove_all(dir);
}

TEST(OpenALDevice, AMachineWithoutSoundFallsBackQuietlyToNoOutput) {
    AudioServer& server = *AudioServer::get_singleton();
    server.reset();
    WarningCapture warnings;
    // Sound libraries may print straight to stderr, past the engine's log, so that stream is
    // captured separately from the warnings.
    testing::internal::CaptureStderr();
    Error err = server.open_device(OpenALDevice::OUTPUT_DEFAULT);
    std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(err, OK);
    // Nothing from the sound libraries, and one warning when it fell back.
    EXPECT_EQ(printed, "");
    // Both outcomes pass, so the test holds on machines with and without a sound device: the
    // fallback must warn exactly once, and a real device not at all.
    if (server.get_device()->is_no_output()) {
        EXPECT_EQ(warnings.lines(),
                  std::vector<std::string>{"Sound: no output device could be opened; playing to no output"});
    } else {
        EXPECT_TRUE(warnings.lines().empty());
    }
    server.reset();
}
