#pragma once

#include "engine/input/input_event.h"

// A gamepad axis moved to `axis_value` (-1 to 1; triggers 0 to 1). As a binding, the sign of
// `axis_value` says which half of the axis presses the action.
class InputEventJoypadMotion : public InputEvent {
    QCLASS(InputEventJoypadMotion, InputEvent)
public:
    JoyAxis axis = JOY_AXIS_INVALID;
    float axis_value = 0.0f;

    bool is_pressed() const override;
    bool action_match(const InputEvent& event, bool exact_match, float deadzone,
                      InputActionMatch& out) const override;
    String as_text() const override;

    static std::shared_ptr<InputEventJoypadMotion> make(JoyAxis axis, float value, int device = 0);

protected:
    InputDeviceKind _own_device_kind() const override { return InputDeviceKind::GAMEPAD; }
};
