/*
 * Matches mouse button events, wheel turns included, against bindings by button and modifiers, and
 * builds and describes them. The device id and the pointer's position play no part in the match.
 */
#include "engine/input/input_event_mouse_button.h"

#include <fmt/core.h>

QCLASS_IMPL(InputEventMouseButton)

bool InputEventMouseButton::action_match(const InputEvent& event, bool exact_match, float /*deadzone*/,
                                         InputActionMatch& out) const {
    const auto* mb = event.as<InputEventMouseButton>();
    if (!mb || mb->button_index != button_index) return false;
    // Without an exact match the event needs at least the binding's own modifiers, so a plain
    // click binding also answers Shift+click.
    if (exact_match ? modifiers != mb->modifiers : (modifiers & mb->modifiers) != modifiers) return false;
    out.pressed = mb->pressed;
    out.strength = mb->pressed ? 1.0f : 0.0f;
    out.raw_strength = out.strength;
    return true;
}

String InputEventMouseButton::as_text() const {
    return fmt::format("InputEventMouseButton(button={}, pressed={}, at=({}, {}), double={}, device={})",
                       static_cast<int>(button_index), pressed, position.x, position.y, double_click, device);
}

std::shared_ptr<InputEventMouseButton> InputEventMouseButton::make(MouseButton button, bool pressed,
                                                                   Vector2 position) {
    // Modifiers, button mask and factor keep their defaults here, for the caller to fill in as
    // SdlInput does.
    auto e = std::make_shared<InputEventMouseButton>();
    e->button_index = button;
    e->pressed = pressed;
    e->position = position;
    return e;
}
