#pragma once

#include <vector>

#include "engine/core/string_name.h"
#include "engine/input/input_event.h"

// The named actions of the game and the key, button and axis bindings of each. The game fills it at
// start-up; every reader asks by action name.
class InputMap {
public:
    // The device of a gamepad binding that answers every pad.
    static constexpr int ALL_DEVICES = -3;
    static constexpr float DEFAULT_DEADZONE = 0.5f;

    static void add_action(const StringName& action, float deadzone = DEFAULT_DEADZONE);
    static void erase_action(const StringName& action);
    static bool has_action(const StringName& action);
    // In the order they were added.
    static std::vector<StringName> get_actions();
    static void action_set_deadzone(const StringName& action, float deadzone);
    // DEFAULT_DEADZONE for an unknown action.
    static float action_get_deadzone(const StringName& action);
    // False (and nothing changes) for an unknown action or a missing event.
    static bool action_add_event(const StringName& action, const InputEventRef& event);
    static void action_erase_event(const StringName& action, const InputEventRef& event);
    static void action_erase_events(const StringName& action);
    static std::vector<InputEventRef> action_get_events(const StringName& action);

    static bool event_is_action(const InputEvent& event, const StringName& action, bool exact_match = false);
    // Whether `event` works `action`, and how; an action event answers for its own name.
    static bool event_get_action_status(const InputEvent& event, const StringName& action, bool exact_match,
                                        InputActionMatch& out);
    // The index of the first binding of `action` that `event` works, or -1.
    static int event_binding_index(const InputEvent& event, const StringName& action, bool exact_match,
                                   InputActionMatch& out);

    // "ui_accept", "ui_cancel" and the four "ui_" directions on keys and the pad, for menus.
    static void add_standard_ui_actions();
    // Forgets every action.
    static void clear();

    // Bindings: a key by its physical position, a mouse button, a pad button or one half of a pad axis
    // (sign -1 or 1), each answering every device.
    static InputEventRef key(Key physical);
    static InputEventRef mouse_button(MouseButton button);
    static InputEventRef joy_button(JoyButton button);
    static InputEventRef joy_axis(JoyAxis axis, float sign);
};
