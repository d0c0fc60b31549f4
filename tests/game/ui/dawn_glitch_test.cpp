/*
 * Drives the dawn effects against the clock of a real run: the light that rises before a dawn, the
 * stutter in its last seconds, and the reset that follows a false dawn. Each test moves the clock
 * near a dawn or to another night, lets real time run, and reads the effects' public values and
 * nodes. DawnGlitch follows the clock it is bound to, so the tests bring on an effect mostly by
 * changing the clock, and any change of speed has to come before the clock is placed.
 */
#include "game/ui/dawn_glitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/canvas_layer.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "tests/game/world/survival_fixture.h"

namespace {

// The clock of a run with the dawn effects bound to it as the world binds them, advanced in frames.
class DawnGlitchTest : public SurvivalTest {
protected:
    void SetUp() override {
        // The base goes first, since the world and the clock used below come from it.
        SurvivalTest::SetUp();
        glitch = new DawnGlitch();
        world->add_child(glitch);
        glitch->bind(clock);
    }
    // Puts the clock `seconds` of real time before the coming dawn at its present speed.
    void before_dawn(double seconds) {
        // The speed is read at this moment, so a modifier set afterwards would shift the dawn.
        // With 14 real seconds to a clock hour, 12 seconds at speed 2 are 24 / 14 ≈ 1.71 hours
        // before the night's end.
        clock->hours = Survival::NIGHT_HOURS - seconds * clock->speed / Survival::HOUR_SECONDS;
    }
    void frames(int count) { run_real(count / 60.0); }

    DawnGlitch* glitch = nullptr;
};

}  // namespace

TEST_F(DawnGlitchTest, AtClockSpeedTwoTheLightStillRisesElevenRealSecondsBeforeDawn) {
    clock->set_modifier(StringName("test"), 1.0);
    ASSERT_DOUBLE_EQ(clock->speed, 2.0);
    before_dawn(12.0);
    run_real(0.9);
    EXPECT_EQ(glitch->dawn, 0.0);
    EXPECT_FALSE(glitch->get_light()->is_visible());
    // 11 real seconds are 11 × 2 / 14 ≈ 1.57 clock hours.
    EXPECT_NEAR(clock->hours_to_dawn(), 11.1 * 2.0 / Survival::HOUR_SECONDS, 0.01);
    // Takes the time left from 11.1 to 10.5 seconds, across the mark where the light starts.
    run_real(0.6);
    EXPECT_GT(glitch->dawn, 0.0);
    EXPECT_TRUE(glitch->get_light()->is_visible());
    // Half way through its rise, half as bright.
    run_real(5.0);
    EXPECT_NEAR(clock->seconds_to_dawn(), 5.5, 0.02);
    EXPECT_NEAR(glitch->dawn, 0.5, 0.02);
}

TEST_F(DawnGlitchTest, OnlyANightMovedOnByOneWithTheLightUpIsAFalseDawn) {
    struct Row {
        const char* what;
        double dawn;
        int64_t nights;
        bool reset;
    };
    // The first two rows close in on the least light that counts, between 0.04 and 0.06. The third
    // has plenty of light, but its night moves by three, which is a skip and not a dawn.
    const Row rows[] = {
        {"one more night with the light at 0.06", 0.06, 1, true},
        {"one more night with the light at 0.04", 0.04, 1, false},
        {"three more nights with the light up", 0.9, 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Early in the night the clock raises no light of its own, and two frames let the effects
        // take in the present night before the light and the night are changed by hand.
        clock->hours = 1.0;
        frames(2);
        glitch->dawn = r.dawn;
        clock->night += r.nights;
        frames(1);
        EXPECT_EQ(glitch->resetting, r.reset);
        run_real(DawnGlitch::RESET_SECONDS + 0.1);
        EXPECT_FALSE(glitch->resetting);
    }
}

TEST_F(DawnGlitchTest, AFalseDawnStuttersThenResetsAndSettlesOnDusk) {
    before_dawn(3.5);
    // Leaves 2.9 seconds, just outside the stutter.
    run_real(0.6);
    EXPECT_EQ(glitch->glitch, 0.0) << "no stutter before the last 2.8 seconds";
    double most = 0.0;
    while (clock->night == 1) {
        frames(1);
        most = std::max(most, glitch->glitch);
    }
    EXPECT_GT(most, 0.25);
    // The loop ends on the frame that changed the night; one more lets the effects see it,
    // whichever of the two updates first.
    frames(1);
    ASSERT_TRUE(glitch->resetting);
    EXPECT_EQ(glitch->dawn, 0.0);
    EXPECT_TRUE(glitch->get_glitch_rect()->is_visible());
    EXPECT_FLOAT_EQ(glitch->get_clock()->get_modulate().a, 1.0f);

    std::set<std::string> faces;
    double below_since = -1.0;
    // Stops 0.05 seconds short, so the reset is still on after the loop and the 0.1 seconds run
    // later carry it past its end.
    for (double t = 0.0; t < DawnGlitch::RESET_SECONDS - 0.05; t += 1.0 / 60.0) {
        frames(1);
        EXPECT_EQ(glitch->dawn, 0.0) << "the light stays down through the reset";
        const String face = glitch->get_clock()->get_text();
        faces.insert(face);
        EXPECT_TRUE(std::find(DawnGlitch::CLOCK_FACES.begin(), DawnGlitch::CLOCK_FACES.end(), face) !=
                    DawnGlitch::CLOCK_FACES.end())
            << face;
        if (glitch->glitch < 0.55 && below_since < 0) below_since = t;
        // Once the glitch is below 0.55 the next face change reads dusk, and it holds.
        if (below_since >= 0 && t > below_since + DawnGlitch::FACE_SECONDS + 0.02) {
            EXPECT_EQ(face, "6:00 PM") << t;
        }
        // A second night change during the reset breaks nothing more.
        if (t > 0.5 && t < 0.52) clock->night += 1;
    }
    EXPECT_GT(faces.size(), 2u) << "the corrupted clock flickers through wrong faces first";
    EXPECT_TRUE(glitch->resetting);
    run_real(0.1);
    EXPECT_FALSE(glitch->resetting);
    EXPECT_EQ(glitch->glitch, 0.0);
    EXPECT_EQ(glitch->flash, 0.0);
    EXPECT_EQ(glitch->rewind, 0.0);
    EXPECT_FALSE(glitch->get_glitch_rect()->is_visible());
}

TEST_F(DawnGlitchTest, TheLastNightHasNoStutterAndNoReset) {
    clock->skip_to(Survival::NIGHTS);
    frames(1);
    before_dawn(3.0);
    double most_dawn = 0.0;
    // Four seconds of frames from three before the dawn end about one second after it.
    for (int i = 0; i < 60 * 4; ++i) {
        frames(1);
        EXPECT_EQ(glitch->glitch, 0.0);
        EXPECT_FALSE(glitch->resetting);
        most_dawn = std::max(most_dawn, glitch->dawn);
    }
    EXPECT_TRUE(clock->aubrel());
    EXPECT_GT(most_dawn, 0.5);
    // Once the real dawn has broken the light goes down within half a second.
    EXPECT_EQ(glitch->dawn, 0.0);
}

TEST_F(DawnGlitchTest, ASkipUnderAPauseResetsOnlyOnceTheGameRuns) {
    before_dawn(4.0);
    run_real(1.0);
    ASSERT_GT(glitch->dawn, 0.05);
    const double lit = glitch->dawn;
    tree.set_pause(true);
    // The night moves on by one with the light up, which would start a reset at once if the game
    // were running.
    clock->skip_to(clock->night + 1);
    run_real(0.5);
    EXPECT_FALSE(glitch->resetting);
    EXPECT_DOUBLE_EQ(glitch->dawn, lit) << "the light keeps its look while paused";
    EXPECT_FALSE(glitch->get_glitch_rect()->is_visible());
    tree.set_pause(false);
    frames(1);
    EXPECT_TRUE(glitch->resetting);
}

TEST_F(DawnGlitchTest, ARunLostJustBeforeADawnStopsGlitchingAtOnce) {
    before_dawn(2.3);
    run_real(0.3);
    ASSERT_GT(glitch->glitch, 0.004);
    clock->over = true;
    run_real(0.2);
    EXPECT_EQ(glitch->glitch, 0.0);
    EXPECT_FALSE(glitch->get_glitch_rect()->is_visible());
    // With 2 seconds left an even rise over 11 seconds would stand at 9 / 11 ≈ 0.82, so a value
    // below 0.7 shows the light already falling.
    EXPECT_LT(glitch->dawn, 0.7);
}

TEST_F(DawnGlitchTest, NothingHappensBeforeItIsBound) {
    auto* idle = new DawnGlitch();
    world->add_child(idle);
    before_dawn(0.5);
    // Carries the clock across a dawn, while the unbound effects stay dark though their nodes and
    // layers already exist.
    run_real(1.0);
    EXPECT_EQ(idle->dawn, 0.0);
    EXPECT_EQ(idle->glitch, 0.0);
    EXPECT_FALSE(idle->get_light()->is_visible());
    EXPECT_EQ(idle->get_light_layer()->get_layer(), DawnGlitch::LIGHT_LAYER);
    EXPECT_EQ(idle->get_glitch_layer()->get_layer(), DawnGlitch::GLITCH_LAYER);
}
