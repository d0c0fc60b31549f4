#pragma once

#include "engine/input/input_event.h"

// A key pressed or released. `physical_keycode` names where the key lies (as on a US layout),
// `keycode` what the layout makes of it; bindings of the game's actions use the physical position.
class InputEventKey : public InputEvent {
    QCLASS(InputEventKey, InputEvent)
public:
    Key keycode = KEY_NONE;
    Key physical_keycode = KEY_NONE;
    uint32_t unicode = 0;
    uint32_t modifiers = KEY_MASK_NONE;
    bool pressed = false;
    bool echo = false;

    bool is_pressed() const override { return pressed; }
    bool is_echo() const override { return echo; }
    bool action_match(const InputEvent& event, bool exact_match, float deadzone,
                      InputActionMatch& out) const override;
    String as_text() const override;

    // A key event as both codes give it, for bindings and for code that sends keys (the touch
    // controls' jump button sends Space).
    static std::shared_ptr<InputEventKey> make(Key key, bool pressed, uint32_t modifiers = KEY_MASK_NONE);

protected:
    InputDeviceKind _own_device_kind() const override { return InputDeviceKind::KEYBOARD; }
};
