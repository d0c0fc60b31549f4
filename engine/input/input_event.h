#pragma once

#include <memory>

#include "engine/core/object.h"

// The base of every input event the tree dispatches. The device-specific kinds derive from it.
class InputEvent : public Object {
    QCLASS(InputEvent, Object)
public:
    virtual bool is_pressed() const { return false; }
    virtual bool is_echo() const { return false; }
};

using InputEventRef = std::shared_ptr<InputEvent>;
