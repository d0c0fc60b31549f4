#pragma once

#include "engine/input/input_event_mouse.h"

// The pointer moved; `relative` is the move since the last motion event.
class InputEventMouseMotion : public InputEventMouse {
    QCLASS(InputEventMouseMotion, InputEventMouse)
public:
    Vector2 relative;
    String as_text() const override;
};
