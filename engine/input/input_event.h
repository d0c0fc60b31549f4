#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/input/input_enums.h"

class InputEvent;
using InputEventRef = std::shared_ptr<InputEvent>;

// How an event, read against one binding of an action, presses it.
struct InputActionMatch {
    bool pressed = false;
    float strength = 0.0f;      // 0 to 1, rescaled past the action's dead zone
    float raw_strength = 0.0f;  // 0 to 1, as the device reported it
};

// The base of every input event the tree dispatches. The device-specific kinds derive from it.
class InputEvent : public Object {
    QCLASS(InputEvent, Object)
public:
    // Mouse events a touch screen makes from a finger.
    static constexpr int DEVICE_ID_EMULATION = -1;
    // Events made by code: touch controls pressing actions, the host feeding a guest's click.
    static constexpr int DEVICE_ID_SYNTHETIC = -2;

    // The device index (gamepads are numbered from 0), or one of the ids above.
    int device = 0;

    virtual bool is_pressed() const { return false; }
    virtual bool is_echo() const { return false; }
    // The kind of the event's own class; SYNTHETIC or TOUCH when its device id says it was made so.
    InputDeviceKind get_device_kind() const;
    bool is_emulated() const { return device == DEVICE_ID_EMULATION; }
    bool is_synthetic() const { return device == DEVICE_ID_SYNTHETIC; }

    // Readings against the actions of the input map.
    bool is_action(const StringName& action, bool exact_match = false) const;
    bool is_action_pressed(const StringName& action, bool allow_echo = false, bool exact_match = false) const;
    bool is_action_released(const StringName& action, bool exact_match = false) const;
    float get_action_strength(const StringName& action, bool exact_match = false) const;

    // Read with this event as a binding of an action: whether `event` works that binding, and how.
    virtual bool action_match(const InputEvent& /*event*/, bool /*exact_match*/, float /*deadzone*/,
                              InputActionMatch& /*out*/) const {
        return false;
    }
    // A short description for logs and test failures.
    virtual String as_text() const { return "InputEvent"; }

    template <class T>
    const T* as() const {
        return dynamic_cast<const T*>(this);
    }
    template <class T>
    T* as() {
        return dynamic_cast<T*>(this);
    }

protected:
    virtual InputDeviceKind _own_device_kind() const { return InputDeviceKind::SYNTHETIC; }
};
