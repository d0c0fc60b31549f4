/*
 * Builds an action event from a name, a pressed state and a strength and describes it as text; the
 * strength is stored as given, and InputMap clamps it when the event is read.
 */
#include "engine/input/input_event_action.h"

#include <fmt/core.h>

QCLASS_IMPL(InputEventAction)

String InputEventAction::as_text() const {
    return fmt::format("InputEventAction({}, pressed={}, strength={})", action.str(), pressed, strength);
}

std::shared_ptr<InputEventAction> InputEventAction::make(const StringName& action, bool pressed,
                                                         float strength) {
    auto e = std::make_shared<InputEventAction>();
    e->action = action;
    e->pressed = pressed;
    e->strength = strength;
    return e;
}
