/*
 * Covers the move stick by itself: how a finger's offset from its landing point becomes the
 * strengths of the four move actions, which finger owns the stick, and what the first finger must
 * not set off through the mouse. A finger owns the stick from its landing until that same finger
 * lifts, and the index reads -1 after that. Strengths are read from the Input singleton straight
 * after each event, with no tick in between.
 */
#include "game/ui/touch_stick.h"

#include <gtest/gtest.h>

#include "game/actors/player_weapon.h"
#include "tests/game/ui/touch_controls_fixture.h"

namespace {

class TouchStickTest : public TouchControlsTest {};

}  // namespace

TEST_F(TouchStickTest, WalksFromWhereTheFingerLandedPastTheDeadZoneUpToFullSpeed) {
    TouchStick* stick = touch->get_stick();
    EXPECT_TRUE(finger(1, STICK_AT, true));
    EXPECT_EQ(stick->get_touch_index(), 1);
    EXPECT_EQ(stick->get_origin(), STICK_AT);
    // Landing alone walks nowhere.
    EXPECT_FALSE(walking());

    struct Row {
        Vector2 offset;
        float left, right, up, down;
    };
    const float third = 2.0f / 3.0f;
    const float diagonal = 0.70710678f;
    // Strength is the offset over a radius of 90 pixels. (60, -60) is 84.9 long, inside the
    // radius, so each part is 60 / 90; (-300, 300) is cut back to length 1, so each part is 0.707.
    // Ten pixels fall in the dead zone, while 11 give 11 / 90 at once, with no rescaling from the
    // zone's edge.
    const Row rows[] = {
        {{10, 0}, 0, 0, 0, 0},
        {{11, 0}, 0, 11.0f / 90.0f, 0, 0},
        {{-45, 0}, 0.5f, 0, 0, 0},
        {{0, 90}, 0, 0, 0, 1},
        {{0, -400}, 0, 0, 1, 0},
        {{60, -60}, 0, third, third, 0},
        {{-300, 300}, diagonal, 0, 0, diagonal},
        // A component within 0.01 of zero leaves its pair released.
        {{0.5f, 50}, 0, 0, 0, 50.0f / 90.0f},
        {{0, 0}, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.offset.x << ", " << r.offset.y);
        EXPECT_TRUE(slide(1, STICK_AT + r.offset));
        EXPECT_NEAR(strength("move_left"), r.left, 1e-4);
        EXPECT_NEAR(strength("move_right"), r.right, 1e-4);
        EXPECT_NEAR(strength("move_up"), r.up, 1e-4);
        EXPECT_NEAR(strength("move_down"), r.down, 1e-4);
        EXPECT_EQ(held("move_right"), r.right > 0);
        EXPECT_EQ(held("move_down"), r.down > 0);
    }
    EXPECT_TRUE(finger(1, STICK_AT, false));
    EXPECT_EQ(stick->get_touch_index(), -1);
}

TEST_F(TouchStickTest, ASecondFingerIsIgnoredAndOnlyTheOwnersLiftLetsGoOfAllFourActions) {
    TouchStick* stick = touch->get_stick();
    finger(1, STICK_AT, true);
    slide(1, STICK_AT + Vector2(90, -90));
    ASSERT_TRUE(held("move_right") && held("move_up"));

    // Another finger on the stick is taken and goes nowhere; its drags are not the stick's.
    EXPECT_TRUE(finger(2, Vector2(120, 650), true));
    EXPECT_EQ(stick->get_touch_index(), 1);
    EXPECT_EQ(stick->get_origin(), STICK_AT);
    // The second finger's landing and lift are swallowed, but its drag passes on to the witness,
    // and the owner's strengths of 0.7071 stay as they were.
    EXPECT_FALSE(slide(2, Vector2(20, 400)));
    EXPECT_TRUE(finger(2, Vector2(20, 400), false));
    EXPECT_EQ(stick->get_touch_index(), 1);
    EXPECT_NEAR(strength("move_right"), 0.7071f, 1e-3);
    EXPECT_NEAR(strength("move_up"), 0.7071f, 1e-3);

    // The owner lets go wherever it lifts, off the zone too.
    EXPECT_TRUE(finger(1, Vector2(900, 300), false));
    EXPECT_EQ(stick->get_touch_index(), -1);
    EXPECT_FALSE(walking());
    for (const char* action : {"move_left", "move_right", "move_up", "move_down"})
        EXPECT_EQ(strength(action), 0.0f) << action;
}

TEST_F(TouchStickTest, TheFirstFingerWalksThePlayerWithoutClickingOrSwinging) {
    // The finger that a touch screen also turns into the mouse: on a control it must not hold the
    // button that swings.
    const Vector2 start = player->get_global_position();
    finger(0, STICK_AT, true);
    slide(0, STICK_AT + Vector2(90, 0));
    bool swung = false;
    for (int tick = 0; tick < 60; ++tick) {
        frame();
        // Sampled on each tick, so that a swing which starts and ends within the 60 ticks is still
        // caught.
        swung = swung || player->weapon->is_swinging();
    }
    EXPECT_FALSE(held("swing"));
    EXPECT_FALSE(Input::get_singleton()->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(swung);
    EXPECT_GT(player->get_global_position().x - start.x, 40.0f);
    finger(0, STICK_AT + Vector2(90, 0), false);
    frame();
    EXPECT_FALSE(walking());
}
