#pragma once

#include "engine/input/input_event.h"

// A named action pressed or released by code, heard by every handler as if a bound key or button did it.
class InputEventAction : public InputEvent {
    QCLASS(InputEventAction, InputEvent)
public:
    InputEventAction() { device = DEVICE_ID_SYNTHETIC; }

    StringName action;
    bool pressed = false;
    float strength = 1.0f;

    bool is_pressed() const override { return pressed; }
    String as_text() const override;

    static std::shared_ptr<InputEventAction> make(const StringName& action, bool pressed,
                                                  float strength = 1.0f);
};
