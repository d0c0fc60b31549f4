/*
 * Answers an event's questions about named actions by handing the event to InputMap and reading
 * the InputActionMatch it fills in. An event that does not work the action gives false, or a
 * strength of 0, so a false from the pressed test does not mean the action was released.
 */
#include "engine/input/input_event.h"

#include "engine/input/input_map.h"

QCLASS_IMPL(InputEvent)

InputDeviceKind InputEvent::get_device_kind() const {
    // The device id is tested before the class, so a mouse event with DEVICE_ID_EMULATION reports
    // TOUCH and not MOUSE.
    if (device == DEVICE_ID_SYNTHETIC) return InputDeviceKind::SYNTHETIC;
    if (device == DEVICE_ID_EMULATION) return InputDeviceKind::TOUCH;
    return _own_device_kind();
}

bool InputEvent::is_action(const StringName& action, bool exact_match) const {
    return InputMap::event_is_action(*this, action, exact_match);
}

bool InputEvent::is_action_pressed(const StringName& action, bool allow_echo, bool exact_match) const {
    InputActionMatch m;
    if (!InputMap::event_get_action_status(*this, action, exact_match, m)) return false;
    return m.pressed && (allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName& action, bool exact_match) const {
    InputActionMatch m;
    if (!InputMap::event_get_action_status(*this, action, exact_match, m)) return false;
    return !m.pressed;
}

float InputEvent::get_action_strength(const StringName& action, bool exact_match) const {
    InputActionMatch m;
    if (!InputMap::event_get_action_status(*this, action, exact_match, m)) return 0.0f;
    return m.strength;
}
