/*
 * Matches a gamepad button event against a binding of the same class, and builds and describes
 * such events. In a match this object is the binding and the argument is the event that came in.
 */
#include "engine/input/input_event_joypad_button.h"

#include <fmt/core.h>

#include "engine/input/input_map.h"

QCLASS_IMPL(InputEventJoypadButton)

bool InputEventJoypadButton::action_match(const InputEvent& event, bool /*exact_match*/, float /*deadzone*/,
                                          InputActionMatch& out) const {
    const auto* jb = event.as<InputEventJoypadButton>();
    if (!jb || jb->button_index != button_index) return false;
    // ALL_DEVICES counts on the binding's side alone; a binding for pad 1 turns down the same
    // button from pad 0.
    if (device != InputMap::ALL_DEVICES && device != jb->device) return false;
    out.pressed = jb->pressed;
    out.strength = jb->pressed ? 1.0f : 0.0f;
    out.raw_strength = out.strength;
    return true;
}

String InputEventJoypadButton::as_text() const {
    return fmt::format("InputEventJoypadButton(button={}, pressed={}, device={})",
                       static_cast<int>(button_index), pressed, device);
}

std::shared_ptr<InputEventJoypadButton> InputEventJoypadButton::make(JoyButton button, bool pressed,
                                                                     int device) {
    auto e = std::make_shared<InputEventJoypadButton>();
    e->button_index = button;
    e->pressed = pressed;
    e->pressure = pressed ? 1.0f : 0.0f;
    e->device = device;
    return e;
}
