/*
 * Checks which keys, buttons and stick moves press which action once the bindings are installed,
 * and that a second install changes nothing. The first test installs all services, as a start of
 * the game does; the second calls `ControlBindings::install` alone. Both then ask an input event
 * directly whether it presses an action, so no event has to travel through the tree.
 */
#include "game/services/control_bindings.h"

#include <gtest/gtest.h>

#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_map.h"
#include "engine/scene/scene_tree.h"
#include "game/services/services.h"

namespace {

// `InputMap` is shared by the whole process, so it is emptied on both sides of a test; otherwise
// bindings made here would reach whichever test runs next.
class ControlBindingsTest : public testing::Test {
protected:
    void SetUp() override { InputMap::clear(); }
    void TearDown() override { InputMap::clear(); }
};

TEST_F(ControlBindingsTest, TheStartUpDefinesTheAnnouncedBindings) {
    SceneTree tree;
    Services::install(tree);
    // One event that must press the action by itself; an action with several bindings has a row
    // for each one tested.
    struct Row {
        const char* action;
        InputEventRef event;
    };
    const Row rows[] = {
        {"move_up", InputEventKey::make(KEY_W, true)},
        {"move_left", InputEventKey::make(KEY_LEFT, true)},
        {"move_down", InputEventJoypadMotion::make(JOY_AXIS_LEFT_Y, 0.9f)},
        {"swing", InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true)},
        {"swing", InputEventJoypadButton::make(JOY_BUTTON_A, true)},
        {"interact", InputEventKey::make(KEY_F, true)},
        {"interact", InputEventJoypadButton::make(JOY_BUTTON_X, true, 2)},
        {"ping", InputEventKey::make(KEY_G, true)},
        {"hotbar_1", InputEventKey::make(KEY_1, true)},
        {"hotbar_6", InputEventKey::make(KEY_6, true)},
        {"build_cycle", InputEventJoypadButton::make(JOY_BUTTON_LEFT_SHOULDER, true)},
        {"build_rotate", InputEventJoypadButton::make(JOY_BUTTON_RIGHT_SHOULDER, true)},
        {"build_menu", InputEventKey::make(KEY_B, true)},
        {"build_menu", InputEventJoypadButton::make(JOY_BUTTON_BACK, true)},
        {"build_cycle", InputEventKey::make(KEY_Q, true)},
        {"build_rotate", InputEventKey::make(KEY_R, true)},
        {"ui_accept", InputEventKey::make(KEY_ENTER, true)},
        {"pause", InputEventKey::make(KEY_ESCAPE, true)},
        {"pause", InputEventJoypadButton::make(JOY_BUTTON_START, true)},
        {"inventory", InputEventKey::make(KEY_C, true)},
        {"inventory", InputEventKey::make(KEY_TAB, true)},
        {"inventory", InputEventKey::make(KEY_I, true)},
        {"inventory", InputEventJoypadButton::make(JOY_BUTTON_LEFT_STICK, true)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        EXPECT_TRUE(row.event->is_action_pressed(row.action));
    }
    // The hop and the skill keys are read as keys, never through an action.
    EXPECT_FALSE(InputEventKey::make(KEY_SPACE, true)->is_action_pressed("swing"));
    // A push of 0.1 is too slight to count, unlike the 0.9 in the table, so a stick that rests a
    // little off centre does not walk the player.
    EXPECT_FALSE(InputEventJoypadMotion::make(JOY_AXIS_LEFT_Y, -0.1f)->is_action_pressed("move_up"));
}

TEST_F(ControlBindingsTest, AnotherStartUpKeepsTheBindingsAsTheyAre) {
    // The action exists with P as its key before the first install, which must then leave it alone
    // and not add the usual G.
    InputMap::add_action("ping");
    InputMap::action_add_event("ping", InputMap::key(KEY_P));
    ControlBindings::install();
    // Counted after the first install, so the test holds however many bindings `swing` has.
    size_t swing_bindings = InputMap::action_get_events("swing").size();
    ControlBindings::install();
    EXPECT_EQ(InputMap::action_get_events("swing").size(), swing_bindings);
    ASSERT_EQ(InputMap::action_get_events("ping").size(), 1u);
    EXPECT_TRUE(InputEventKey::make(KEY_P, true)->is_action_pressed("ping"));
}

}  // namespace
