/*
 * Checks how events are matched to the actions in InputMap, both through the map's own functions
 * and through the is_action calls on events. A test adds actions, binds events to them and then
 * asks hand-built events whether they match, whether they count as pressed and how strongly.
 * Nothing is sent through Input or a scene tree, so the answers come from the event and the map
 * alone.
 */
#include "engine/input/input_map.h"

#include <gtest/gtest.h>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_screen_touch.h"

TEST(InputMap, KeysMatchByPhysicalPositionWhateverTheLayoutMakesOfThem) {
    InputMap::add_action("move_up");
    InputMap::action_add_event("move_up", InputMap::key(KEY_W));
    // On an AZERTY layout the key at W's place types Z.
    auto key = std::make_shared<InputEventKey>();
    // physical_keycode is the place of the key and decides the match; keycode is what the layout
    // makes of it and is ignored by this binding.
    key->physical_keycode = KEY_W;
    key->keycode = KEY_Z;
    key->pressed = true;
    EXPECT_TRUE(key->is_action_pressed("move_up"));
    auto other = InputEventKey::make(KEY_Z, true);
    EXPECT_FALSE(other->is_action("move_up"));
    // Shift held (sprinting) still moves; an exact match refuses it.
    auto shifted = InputEventKey::make(KEY_W, true, KEY_MASK_SHIFT);
    EXPECT_TRUE(shifted->is_action_pressed("move_up"));
    // The second argument asks for an exact match, which takes the modifiers into account.
    EXPECT_FALSE(shifted->is_action("move_up", true));
    // Repeats are not presses unless asked for.
    key->echo = true;
    EXPECT_FALSE(key->is_action_pressed("move_up"));
    EXPECT_TRUE(key->is_action_pressed("move_up", true));
}

TEST(InputMap, AxisStrengthStartsAtTheDeadZoneAndEitherHalfReleases) {
    InputMap::add_action("move_right", 0.2f);
    // The sign picks the half of the axis: 1.0 binds the positive half, so -0.8 still matches but
    // reads as released with strength 0.
    InputMap::action_add_event("move_right", InputMap::joy_axis(JOY_AXIS_LEFT_X, 1.0f));
    struct Row {
        float value;
        bool pressed;
        float strength;
    };
    // Strength is (value - 0.2) / 0.8, kept between 0 and 1: 0.6 gives 0.4 / 0.8 = 0.5 and 1.5 is
    // cut to 1. At exactly 0.2 the action is pressed with strength 0.
    const Row rows[] = {
        {0.0f, false, 0.0f}, {0.1f, false, 0.0f},  {0.2f, true, 0.0f}, {0.6f, true, 0.5f},
        {1.0f, true, 1.0f},  {-0.8f, false, 0.0f}, {1.5f, true, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        auto motion = InputEventJoypadMotion::make(JOY_AXIS_LEFT_X, r.value, 3);
        InputActionMatch m;
        // Every value of the bound axis matches, so the stick going back releases the action.
        ASSERT_TRUE(InputMap::event_get_action_status(*motion, "move_right", false, m));
        EXPECT_EQ(m.pressed, r.pressed);
        EXPECT_NEAR(m.strength, r.strength, 1e-5);
    }
    EXPECT_FALSE(InputEventJoypadMotion::make(JOY_AXIS_LEFT_Y, 1.0f)->is_action("move_right"));
}

TEST(InputMap, EachEventKindMatchesOnlyItsOwnBindings) {
    InputMap::add_action("swing");
    InputMap::action_add_event("swing", InputMap::mouse_button(MOUSE_BUTTON_LEFT));
    InputMap::action_add_event("swing", InputMap::joy_button(JOY_BUTTON_A));
    EXPECT_TRUE(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true)->is_action_pressed("swing"));
    EXPECT_FALSE(InputEventMouseButton::make(MOUSE_BUTTON_RIGHT, true)->is_action("swing"));
    // The binding names no pad, so a press from device 2 matches too.
    EXPECT_TRUE(InputEventJoypadButton::make(JOY_BUTTON_A, true, 2)->is_action_pressed("swing"));
    EXPECT_TRUE(InputEventJoypadButton::make(JOY_BUTTON_A, false, 2)->is_action_released("swing"));
    EXPECT_FALSE(InputEventScreenTouch::make(0, Vector2(), true)->is_action("swing"));
    // An action event carries the action's name and its own strength, so it matches without any
    // binding.
    auto action = InputEventAction::make("swing", true, 0.7f);
    EXPECT_TRUE(action->is_action_pressed("swing"));
    EXPECT_FLOAT_EQ(action->get_action_strength("swing"), 0.7f);
    EXPECT_FALSE(action->is_action("interact"));
    EXPECT_FALSE(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true)->is_action("no_such_action"));
}

TEST(InputMap, DeviceKindsTellWhereAnEventCameFrom) {
    EXPECT_EQ(InputEventKey::make(KEY_A, true)->get_device_kind(), InputDeviceKind::KEYBOARD);
    EXPECT_EQ(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true)->get_device_kind(),
              InputDeviceKind::MOUSE);
    EXPECT_EQ(InputEventJoypadMotion::make(JOY_AXIS_RIGHT_X, 1.0f)->get_device_kind(),
              InputDeviceKind::GAMEPAD);
    EXPECT_EQ(InputEventScreenTouch::make(0, Vector2(), true)->get_device_kind(), InputDeviceKind::TOUCH);
    EXPECT_EQ(InputEventAction::make("swing", true)->get_device_kind(), InputDeviceKind::SYNTHETIC);
    // The synthetic device id takes precedence over the event class; with the default device the
    // same kind of event counts as GAMEPAD.
    auto stick = InputEventJoypadMotion::make(JOY_AXIS_RIGHT_X, 0.5f, InputEvent::DEVICE_ID_SYNTHETIC);
    EXPECT_EQ(stick->get_device_kind(), InputDeviceKind::SYNTHETIC);
}

TEST(InputMap, ActionsKeepTheirOrderAndRefuseUnknownNames) {
    InputMap::add_action("b");
    InputMap::add_action("a", 0.3f);
    // Adding a known name again updates its dead zone but keeps its place, so "b" stays first and
    // appears once.
    InputMap::add_action("b", 0.9f);
    // Compares the whole list, so the map must hold no other actions when this test starts.
    EXPECT_EQ(InputMap::get_actions(), (std::vector<StringName>{"b", "a"}));
    EXPECT_FLOAT_EQ(InputMap::action_get_deadzone("b"), 0.9f);
    EXPECT_FALSE(InputMap::action_add_event("missing", InputMap::key(KEY_A)));
    EXPECT_FALSE(InputMap::action_add_event("a", nullptr));
    InputMap::erase_action("b");
    EXPECT_FALSE(InputMap::has_action("b"));
    EXPECT_EQ(InputMap::get_actions(), (std::vector<StringName>{"a"}));
}
