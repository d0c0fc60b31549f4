/*
 * Plays short generated tones through players in a real scene tree and checks gain, pan, position
 * and the end of playback. Time moves only when a test advances the tree by fixed frames, so
 * positions can be compared with exact seconds. Gain and pan of the 2D player are measured from
 * the current camera, and its gain also takes in the volumes of the shared audio server, which is
 * reset around each test.
 */
#include "engine/audio/audio_stream_player.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player_2d.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/scene_tree.h"

namespace {

// At this step 30 frames are half a second of playback, the measure behind the frame counts below.
constexpr double FRAME = 1.0 / 60.0;

// A mono 440 Hz sine, its peak of 8000 well inside the 16-bit range. The sample count is cut to a
// whole number: 0.5 s gives 11025 samples, exactly half a second at this rate.
std::shared_ptr<AudioStream> tone(double seconds, bool loop = false) {
    const int rate = 22050;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / rate));
    auto s = AudioStream::from_samples(rate, 1, std::move(samples));
    s->loop = loop;
    return s;
}

class AudioPlayerTest : public testing::Test {
protected:
    void SetUp() override { AudioServer::get_singleton()->reset(); }
    // Runs before the fixture's members are destroyed, so the players still in `tree` outlive this
    // reset.
    void TearDown() override { AudioServer::get_singleton()->reset(); }

    // The stream is set before the player enters the tree. The player stays under the root, and a
    // test that wants it gone earlier frees it itself.
    template <class P>
    P* add_player(double seconds, bool loop = false) {
        auto* p = new P();
        p->set_stream(tone(seconds, loop));
        tree.get_root()->add_child(p);
        return p;
    }
    // The listener is the centre of the current camera's view.
    void look_from(Vector2 at, Vector2 zoom = Vector2(1, 1)) {
        // The camera is made on the first call and reused, so a later call moves the same
        // listener.
        if (!camera) {
            camera = new Camera2D();
            tree.get_root()->add_child(camera);
            camera->make_current();
        }
        camera->set_position(at);
        camera->set_zoom(zoom);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.advance(FRAME);
    }

    SceneTree tree;
    Camera2D* camera = nullptr;
};

}  // namespace

TEST_F(AudioPlayerTest, TheCurveGivesFullGainAtTheListenerAndNoneAtMaxDistance) {
    auto* p = add_player<AudioStreamPlayer2D>(1.0);
    p->set_max_distance(1400.0f);
    p->set_attenuation(1.6f);
    struct Row {
        float distance;
        double gain;
    };
    // The gain is (1 - distance / 1400) to the power 1.6: at 1050 a quarter of the range is left,
    // giving about 0.109. Past the maximum it stays at 0.
    const Row rows[] = {
        {0.0f, 1.0},    {700.0f, std::pow(0.5, 1.6)}, {1050.0f, std::pow(0.25, 1.6)}, {1400.0f, 0.0},
        {2000.0f, 0.0},
    };
    look_from(Vector2(100, 50));
    p->play();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.distance);
        EXPECT_NEAR(p->attenuation_at(r.distance), r.gain, 1e-6);
        p->set_global_position(Vector2(100, 50 + r.distance));
        EXPECT_NEAR(p->get_effective_gain(), r.gain, 1e-6);
    }
    // Volume and bus multiply the distance factor.
    p->set_global_position(Vector2(800, 50));
    // The player is 700 from the listener, for a factor of about 0.330; two cuts of 6 dB give
    // about 0.251, and the product is about 0.083.
    p->set_volume_db(-6.0f);
    AudioServer::get_singleton()->set_bus_volume_db(0, -6.0f);
    EXPECT_NEAR(p->get_effective_gain(), std::pow(0.5, 1.6) * std::pow(10.0, -12.0 / 20), 1e-6);
}

TEST_F(AudioPlayerTest, PanFollowsTheOffsetLeftOrRightOfTheListener) {
    auto* p = add_player<AudioStreamPlayer2D>(1.0);
    look_from(Vector2(0, 0));  // a 1280-pixel wide view: 640 to either side
    struct Row {
        float x;
        float pan;
    };
    // Pan is the horizontal offset over half the view's width, held within -1 and 1: 320 / 640 is
    // 0.5, and 900 is held at 1. The height of 300 plays no part.
    const Row rows[] = {{0, 0}, {320, 0.5f}, {-640, -1}, {-5000, -1}, {900, 1}};
    for (const Row& r : rows) {
        p->set_global_position(Vector2(r.x, 300));
        EXPECT_FLOAT_EQ(p->get_pan(), r.pan) << r.x;
    }
    // Zoomed in 2x the view is half as wide, so the same offset pans twice as far.
    look_from(Vector2(0, 0), Vector2(2, 2));
    p->set_global_position(Vector2(160, 0));
    EXPECT_FLOAT_EQ(p->get_pan(), 0.5f);
}

TEST_F(AudioPlayerTest, FinishedComesAfterTheStreamsLengthAtItsPitch) {
    struct Row {
        float pitch;
        int silent_frames;  // frames that must pass without the end
        int by_frame;       // the end has come by this frame
    };
    // Half a second lasts 30 frames at pitch 1, 15 at double and 60 at half. Each row allows one
    // frame either side, so rounding in the summed steps cannot fail it.
    const Row rows[] = {{1.0f, 29, 31}, {2.0f, 14, 16}, {0.5f, 59, 61}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pitch);
        auto* p = add_player<AudioStreamPlayer>(0.5);
        EXPECT_NEAR(p->get_stream_length(), 0.5, 1e-9);
        p->set_pitch_scale(r.pitch);
        int finished = 0;
        p->finished.connect([&] { ++finished; });
        p->play();
        frames(r.silent_frames);
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(p->is_playing());
        frames(r.by_frame - r.silent_frames);
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(p->is_playing());
        // More frames show that the signal is not sent again.
        frames(10);
        EXPECT_EQ(finished, 1);
        // The connected lambda refers to this pass's `finished`, so the player goes before the
        // counter leaves scope.
        p->free();
    }
}

TEST_F(AudioPlayerTest, ALoopingStreamWrapsAndNeverFinishes) {
    auto* p = add_player<AudioStreamPlayer>(0.5, true);
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    // From 0.25 one second of play reaches 1.25, which wraps twice over the 0.5 s stream and lands
    // on 0.25 again.
    p->play(0.25);
    frames(60);
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(p->is_playing());
    EXPECT_NEAR(p->get_playback_position(), 0.25, 1e-6);
}

TEST_F(AudioPlayerTest, WorldSoundsPauseWithTheTreeWhileInterfaceSoundsPlayOn) {
    auto* world = add_player<AudioStreamPlayer2D>(2.0);
    auto* ui = add_player<AudioStreamPlayer>(2.0);
    // This mode keeps the player running while the tree is paused; the other player keeps its
    // default and halts.
    ui->set_process_mode(Node::PROCESS_MODE_ALWAYS);
    world->play();
    ui->play();
    frames(30);
    tree.set_pause(true);
    frames(30);
    EXPECT_NEAR(world->get_playback_position(), 0.5, 1e-6);
    EXPECT_NEAR(ui->get_playback_position(), 1.0, 1e-6);
    EXPECT_EQ(world->get_effective_gain(), 0.0f);  // silent while halted
    EXPECT_GT(ui->get_effective_gain(), 0.0f);
    EXPECT_TRUE(world->is_playing());
    tree.set_pause(false);
    frames(30);
    // The half second spent paused is not caught up: 0.5 before it and 0.5 after make 1.0.
    EXPECT_NEAR(world->get_playback_position(), 1.0, 1e-6);
}

TEST_F(AudioPlayerTest, StreamPausedHoldsThePlaceAndTheTimeScaleDoesNotSlowSound) {
    auto* p = add_player<AudioStreamPlayer>(2.0);
    p->play();
    p->set_stream_paused(true);
    frames(30);
    EXPECT_EQ(p->get_playback_position(), 0.0);
    p->set_stream_paused(false);
    // If playback followed the time scale, these 30 frames would reach only 0.15.
    tree.set_time_scale(0.3);
    frames(30);
    EXPECT_NEAR(p->get_playback_position(), 0.5, 1e-6);
}

TEST_F(AudioPlayerTest, APlayerStopsWhenItLeavesTheTree) {
    auto* host = new Node();
    tree.get_root()->add_child(host);
    auto* p = new AudioStreamPlayer2D();
    p->set_stream(tone(1.0));
    host->add_child(p);
    p->play();
    frames(5);
    // The player leaves along with its parent. Coming back does not resume it, unlike a pause,
    // which keeps the player playing.
    tree.get_root()->remove_child(host);
    EXPECT_FALSE(p->is_playing());
    tree.get_root()->add_child(host);
    frames(5);
    EXPECT_FALSE(p->is_playing());
    host->free();
    frames(1);
}

TEST_F(AudioPlayerTest, AutoplayStartsOnEnteringTheTreeAndPlayWaitsForIt) {
    auto* p = new AudioStreamPlayer();
    p->set_stream(tone(1.0));
    p->play();  // not in a tree: nothing to play in
    EXPECT_FALSE(p->is_playing());
    // Has to be set before the player is added, as entering the tree is what starts it.
    p->autoplay = true;
    tree.get_root()->add_child(p);
    EXPECT_TRUE(p->is_playing());
    auto* empty = new AudioStreamPlayer();
    tree.get_root()->add_child(empty);
    // Being in the tree is not enough: without a stream, play does nothing.
    empty->play();
    EXPECT_FALSE(empty->is_playing());
}

TEST_F(AudioPlayerTest, LinearVolumeAndPitchRefuseWhatCannotPlay) {
    auto* p = add_player<AudioStreamPlayer>(1.0);
    p->set_volume_linear(0.2512f);
    EXPECT_NEAR(p->get_volume_db(), -12.0, 0.01);
    EXPECT_NEAR(p->get_volume_linear(), 0.2512f, 1e-5);
    // Zero has no finite decibel value, so it becomes the floor of -80.
    p->set_volume_linear(0.0f);
    EXPECT_NEAR(p->get_volume_db(), -80.0, 1e-4);
    // Zero, negative and NaN pitches are refused, and the scale keeps its former 1.
    p->set_pitch_scale(0.0f);
    p->set_pitch_scale(-1.0f);
    p->set_pitch_scale(NAN);
    EXPECT_EQ(p->get_pitch_scale(), 1.0f);
    EXPECT_TRUE(p->set("volume_db", Variant(-3.0)));
    EXPECT_FLOAT_EQ(p->get_volume_db(), -3.0f);
    // Setting this property by name starts and stops playback, as the checks after it show.
    EXPECT_TRUE(p->set("playing", Variant(true)));
    EXPECT_EQ(p->get("playing"), Variant(true));
    p->set("playing", Variant(false));
    EXPECT_FALSE(p->is_playing());
}
