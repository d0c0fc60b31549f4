#pragma once

#include "engine/input/input_event_mouse.h"

// A mouse button pressed or released; the wheel sends a press and a release of its own "buttons", with
// `factor` saying how far it turned.
class InputEventMouseButton : public InputEventMouse {
    QCLASS(InputEventMouseButton, InputEventMouse)
public:
    MouseButton button_index = MOUSE_BUTTON_NONE;
    bool pressed = false;
    bool double_click = false;
    float factor = 1.0f;

    bool is_pressed() const override { return pressed; }
    bool action_match(const InputEvent& event, bool exact_match, float deadzone,
                      InputActionMatch& out) const override;
    String as_text() const override;

    static std::shared_ptr<InputEventMouseButton> make(MouseButton button, bool pressed,
                                                       Vector2 position = Vector2());
};
