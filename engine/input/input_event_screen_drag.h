#pragma once

#include "engine/core/vector2.h"
#include "engine/input/input_event.h"

// A finger on the screen moved; `relative` is the move since its last drag.
class InputEventScreenDrag : public InputEvent {
    QCLASS(InputEventScreenDrag, InputEvent)
public:
    int index = 0;
    Vector2 position;
    Vector2 relative;

    String as_text() const override;

    static std::shared_ptr<InputEventScreenDrag> make(int index, Vector2 position,
                                                      Vector2 relative = Vector2());

protected:
    InputDeviceKind _own_device_kind() const override { return InputDeviceKind::TOUCH; }
};
