/*
 * Checks the rain and gusts that wear down the campfire: their random waits, their cost in fuel,
 * and when they stop. The fixture adds a weather node, bound to the fire and the clock, to the
 * survival world and steps the tree in frames of a sixtieth of a second. Calls such as start_rain
 * and gust change the state at once, while signals and floating words follow in the next unpaused
 * frame, so tests advance a frame before checking them. On a guest the rules stand still and the
 * frame shows what the fields hold.
 */
#include "game/world/weather.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/ui/label.h"
#include "game/network/session.h"
#include "game/world/world_atmosphere.h"
#include "tests/game/world/survival_fixture.h"

namespace {

// A session as a co-op guest's game has it: the weather's two fields arrive from the host.
class GuestSession : public Session {
public:
    // This answer alone makes the weather leave its timers and the fire's fuel untouched.
    bool is_client() const override { return true; }
};

class WeatherTest : public SurvivalTest {
protected:
    Weather* weather = nullptr;

    // The base set-up must run first, as it makes the fire, clock and world used here. The weather
    // is bound before it enters the tree, so it has its fire and its waits by its first frame.
    void SetUp() override {
        SurvivalTest::SetUp();
        weather = new Weather();
        weather->bind(fire, clock);
        world->add_child(weather);
        recorder.watch(weather->rain_changed, "rain_changed");
        recorder.watch(weather->gust_struck, "gust_struck");
    }
    void run(double seconds) {
        // The small slack keeps rounding in the summed time from adding a frame: 1.0 second is
        // meant to be 60 frames, even if the sum ends just under 1.
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
    }
    // The words floating over the camp, where the fire's parent keeps them.
    std::vector<String> words() const {
        std::vector<String> texts;
        // Looks at direct children only and skips those that are not labels, such as the fire
        // itself.
        for (Node* child : fire->get_parent()->get_children())
            if (auto* label = dynamic_cast<Label*>(child)) texts.push_back(label->get_text());
        return texts;
    }
    // At the end of the run the falling rain stops at once, and the timers stand still.
    void expect_the_sky_clears_and_stays_still() {
        // One frame lets the weather notice that the run has ended, and the values are read after
        // it.
        tree.advance(FRAME);
        EXPECT_FALSE(weather->raining);
        const double life = fire->life, left = weather->get_rain_left();
        const double until_rain = weather->get_until_rain(), until_gust = weather->get_until_gust();
        // Longer than the longest waits, 270 seconds for rain and 720 for a gust, so a timer still
        // running would show itself.
        run(800.0);
        EXPECT_FALSE(weather->raining);
        EXPECT_EQ(weather->gusts, 0);
        EXPECT_DOUBLE_EQ(fire->life, life);
        EXPECT_DOUBLE_EQ(weather->get_rain_left(), left);
        EXPECT_DOUBLE_EQ(weather->get_until_rain(), until_rain);
        EXPECT_DOUBLE_EQ(weather->get_until_gust(), until_gust);
    }
    static constexpr double FRAME = 1.0 / 60.0;
};

}  // namespace

TEST_F(WeatherTest, TheFirstWaitsAreDrawnAtTheBinding) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Random::seed_shared(seed);
        // This weather never enters a tree, so the waits can only come from bind.
        Weather fresh;
        fresh.bind(fire, clock);
        EXPECT_GE(fresh.get_until_rain(), 110.0);
        EXPECT_LT(fresh.get_until_rain(), 190.0);
        EXPECT_GE(fresh.get_until_gust(), 360.0);
        EXPECT_LT(fresh.get_until_gust(), 720.0);
    }
}

TEST_F(WeatherTest, AWholeRainDrainsFortyEightAndAGustTakesHalf) {
    weather->gust();
    EXPECT_DOUBLE_EQ(fire->life, 50.0);
    EXPECT_EQ(weather->gusts, 1);
    tree.advance(FRAME);
    // The host's gust is told in words over the fire.
    EXPECT_EQ(words(), (std::vector<String>{"The wind takes half the fire"}));
    // The gust has drawn its next wait, at least 360 seconds, so no second gust can disturb the 80
    // seconds of rain below.
    EXPECT_GE(weather->get_until_gust(), 360.0);
    EXPECT_LT(weather->get_until_gust(), 720.0);
    fire->life = 100.0;
    weather->start_rain(80.0);
    // The extra frame carries the rain past its end. Rain takes 0.6 fuel a second, so 80 seconds
    // take 48 of the 100.
    run(80.0 + FRAME);
    EXPECT_NEAR(fire->life, 52.0, 0.02);
    EXPECT_FALSE(weather->raining);
    // The wait between rains has a wider range than the first wait, which is 110 to 190 seconds.
    EXPECT_GE(weather->get_until_rain(), 130.0);
    EXPECT_LT(weather->get_until_rain(), 270.0);
    EXPECT_EQ(recorder.count("gust_struck"), 1u);
    // One change for the start of the rain and one for its end.
    EXPECT_EQ(recorder.count("rain_changed"), 2u);
}

TEST_F(WeatherTest, TheWaitsRunOutIntoRainAndAGust) {
    // Enough fuel that the rains before the gust cannot put the fire out, and no clock, whose nights
    // would bring their Nightmares over such a long wait.
    fire->max_life = fire->life = 10000.0;
    weather->bind(fire, nullptr);
    // Read after the second bind, since binding is where the waits are drawn.
    const double until_rain = weather->get_until_rain();
    const double until_gust = weather->get_until_gust();
    run(until_rain + 2 * FRAME);
    EXPECT_TRUE(weather->raining);
    // A rain lasts at least 40 seconds. The margin covers the frames that may have passed since it
    // began.
    EXPECT_GE(weather->get_rain_left(), 40.0 - 3 * FRAME);
    EXPECT_LT(weather->get_rain_left(), 80.0);
    EXPECT_EQ(recorder.count("rain_changed"), 1u);
    // Brings the total to the gust's wait plus two frames. The difference is positive, as a gust
    // waits at least 360 seconds and the first rain less than 190.
    run(until_gust - until_rain);
    EXPECT_EQ(weather->gusts, 1);
    EXPECT_EQ(recorder.count("gust_struck"), 1u);
}

TEST_F(WeatherTest, NothingFallsAfterTheWinningDawn) {
    weather->start_rain(60.0);
    run(1.0);
    // Makes sure that rain is falling, with 59 seconds left, so the ending is what stops it.
    ASSERT_TRUE(weather->raining);
    clock->break_aubrel();
    expect_the_sky_clears_and_stays_still();
}

TEST_F(WeatherTest, NothingFallsAfterALoss) {
    weather->start_rain(60.0);
    run(1.0);
    clock->_lose("The party has fallen.");
    expect_the_sky_clears_and_stays_still();
}

TEST_F(WeatherTest, AGustOfAnOutFireOnlyDrawsTheNextWait) {
    fire->drain(fire->life);
    ASSERT_TRUE(fire->out);
    tree.advance(FRAME);
    // Drops whatever was recorded as the fire went out, so the counts below belong to the gust.
    recorder.clear();
    weather->gust();
    tree.advance(FRAME);
    EXPECT_EQ(weather->gusts, 0);
    EXPECT_EQ(recorder.count("gust_struck"), 0u);
    EXPECT_FALSE(fire->flaring());
    EXPECT_TRUE(words().empty());
    EXPECT_GE(weather->get_until_gust(), 360.0);
    EXPECT_LT(weather->get_until_gust(), 720.0);
}

TEST_F(WeatherTest, RainCountsSecondsInTheNightmareAndAtAnyClockSpeed) {
    // Makes the clock run at speed 4. Were the rain tied to it, five seconds would use up all ten
    // seconds of rain.
    clock->set_modifier("test", 3.0);
    realms->set_realm(DimensionManager::NIGHTMARE);
    weather->start_rain(10.0);
    const double until_gust = weather->get_until_gust();
    run(5.0);
    EXPECT_TRUE(weather->raining);
    EXPECT_NEAR(weather->get_rain_left(), 5.0, 0.02);
    EXPECT_NEAR(weather->get_until_gust(), until_gust - 5.0, 0.02);
    // Five seconds at 0.6 a second, the same drain as in the Forest.
    EXPECT_NEAR(fire->life, 100.0 - 3.0, 0.02);
}

TEST_F(WeatherTest, AGuestShowsWhatArrivesOnceAndRunsNoRules) {
    Node* installed = tree.get_root()->get_node("Session");
    // Freed first so that the guest can take its name under the root.
    installed->free();
    auto* guest = new GuestSession();
    guest->set_name("Session");
    tree.get_root()->add_child(guest);
    guest->active = true;
    guest->playing = true;
    const double until_rain = weather->get_until_rain();
    run(1.0);
    EXPECT_DOUBLE_EQ(weather->get_until_rain(), until_rain);
    // Two gusts in one update of the replicated fields: one gust is shown.
    weather->gusts = 2;
    weather->raining = true;
    tree.advance(FRAME);
    EXPECT_EQ(recorder.count("gust_struck"), 1u);
    EXPECT_EQ(recorder.count("rain_changed"), 1u);
    EXPECT_TRUE(fire->flaring()) << "the fire shrinks from the gust on the guest too";
    // The sounds and words are the host's, mirrored to the guest.
    EXPECT_TRUE(words().empty());
    // Neither the gusts nor the rain cost fuel here, though the fire flares.
    EXPECT_DOUBLE_EQ(fire->life, 100.0);
    // A further frame with unchanged fields must not show the same gust again.
    tree.advance(FRAME);
    EXPECT_EQ(recorder.count("gust_struck"), 1u);
    // Headless, no rain sound is ever made.
    EXPECT_EQ(weather->get_rain_player(), nullptr);
}

TEST_F(WeatherTest, NothingIsShownWhilePaused) {
    weather->start_rain(30.0);
    tree.set_pause(true);
    run(1.0);
    // The rain has been started, but its signal waits for a frame that is not paused.
    EXPECT_EQ(recorder.count("rain_changed"), 0u);
    tree.set_pause(false);
    tree.advance(FRAME);
    EXPECT_EQ(recorder.count("rain_changed"), 1u);
}

TEST_F(WeatherTest, TheAtmosphereShowsTheRainAndTheGusts) {
    auto* atmosphere = new WorldAtmosphere();
    atmosphere->setup(nullptr, fire);
    world->add_child(atmosphere);
    // Binds again to pass the atmosphere, which the fixture's bind leaves out.
    weather->bind(fire, clock, atmosphere);
    weather->start_rain(30.0);
    run(1.0);
    EXPECT_GT(atmosphere->get_rain(), 0.0);
    // After one second the shown rain is still on its way up to full strength.
    EXPECT_LT(atmosphere->get_rain(), 1.0);
    weather->gust();
    tree.advance(FRAME);
    EXPECT_GT(atmosphere->get_gust(), 0.0);
}
