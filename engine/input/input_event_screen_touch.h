#pragma once

#include "engine/core/vector2.h"
#include "engine/input/input_event.h"

// A finger landed on or left the screen; `index` tells the fingers apart.
class InputEventScreenTouch : public InputEvent {
    QCLASS(InputEventScreenTouch, InputEvent)
public:
    int index = 0;
    Vector2 position;
    bool pressed = false;
    bool double_tap = false;
    // The system took the touch away (a gesture of its own); the finger counts as lifted.
    bool canceled = false;

    bool is_pressed() const override { return pressed; }
    String as_text() const override;

    static std::shared_ptr<InputEventScreenTouch> make(int index, Vector2 position, bool pressed);

protected:
    InputDeviceKind _own_device_kind() const override { return InputDeviceKind::TOUCH; }
};
