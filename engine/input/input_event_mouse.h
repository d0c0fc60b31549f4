#pragma once

#include "engine/core/vector2.h"
#include "engine/input/input_event.h"

// What every mouse event carries: where the pointer is in the viewport, the buttons held and the
// modifier keys.
class InputEventMouse : public InputEvent {
    QCLASS(InputEventMouse, InputEvent)
public:
    Vector2 position;
    uint32_t button_mask = 0;
    uint32_t modifiers = KEY_MASK_NONE;

protected:
    InputDeviceKind _own_device_kind() const override { return InputDeviceKind::MOUSE; }
};
