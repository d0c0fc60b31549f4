/*
 * Declares one class that serves both as a gamepad button event and as the binding such events are
 * tested against.
 */
#pragma once

#include "engine/input/input_event.h"

// A gamepad button pressed or released. As a binding, device InputMap::ALL_DEVICES answers every pad.
class InputEventJoypadButton : public InputEvent {
    QCLASS(InputEventJoypadButton, InputEvent)
public:
    JoyButton button_index = JOY_BUTTON_INVALID;
    bool pressed = false;
    // Set to 1 or 0 by make; action_match takes its strength from pressed and does not read this.
    float pressure = 0.0f;

    bool is_pressed() const override { return pressed; }
    bool action_match(const InputEvent& event, bool exact_match, float deadzone,
                      InputActionMatch& out) const override;
    String as_text() const override;

    static std::shared_ptr<InputEventJoypadButton> make(JoyButton button, bool pressed, int device = 0);

protected:
    InputDeviceKind _own_device_kind() const override { return InputDeviceKind::GAMEPAD; }
};
