/*
 * Matches key events against key bindings, and builds and describes them. A binding compares one
 * code, the physical one if it has it, and then the modifiers.
 */
#include "engine/input/input_event_key.h"

#include <fmt/core.h>

QCLASS_IMPL(InputEventKey)

bool InputEventKey::action_match(const InputEvent& event, bool exact_match, float /*deadzone*/,
                                 InputActionMatch& out) const {
    const auto* k = event.as<InputEventKey>();
    if (!k) return false;
    bool match;
    // The code compared is not KEY_NONE, so an incoming event with neither code, such as typed
    // text, works no binding.
    if (physical_keycode != KEY_NONE) {
        match = physical_keycode == k->physical_keycode;
    } else if (keycode != KEY_NONE) {
        match = keycode == k->keycode;
    } else {
        return false;
    }
    // A binding without modifiers still answers while Shift is held (sprinting players strafe), unless
    // the caller asks for an exact match.
    if (exact_match) {
        match = match && modifiers == k->modifiers;
    } else {
        // The binding's own modifiers must all be held and extra ones are let through: a Ctrl
        // binding answers Ctrl+Shift, but not Shift alone.
        match = match && (modifiers & k->modifiers) == modifiers;
    }
    if (!match) return false;
    out.pressed = k->pressed;
    out.strength = k->pressed ? 1.0f : 0.0f;
    out.raw_strength = out.strength;
    return true;
}

String InputEventKey::as_text() const {
    return fmt::format("InputEventKey(keycode={:#x}, physical={:#x}, mods={}, pressed={}, echo={})",
                       static_cast<int64_t>(keycode), static_cast<int64_t>(physical_keycode), modifiers,
                       pressed, echo);
}

std::shared_ptr<InputEventKey> InputEventKey::make(Key key, bool pressed, uint32_t modifiers) {
    auto e = std::make_shared<InputEventKey>();
    e->keycode = key;
    e->physical_keycode = key;
    e->pressed = pressed;
    e->modifiers = modifiers;
    return e;
}
