/*
 * Builds finger touch events and describes them as text; make leaves double_tap and canceled
 * false, so a caller that wants them sets them afterwards.
 */
#include "engine/input/input_event_screen_touch.h"

#include <fmt/core.h>

QCLASS_IMPL(InputEventScreenTouch)

String InputEventScreenTouch::as_text() const {
    return fmt::format("InputEventScreenTouch(index={}, at=({}, {}), pressed={})", index, position.x,
                       position.y, pressed);
}

std::shared_ptr<InputEventScreenTouch> InputEventScreenTouch::make(int index, Vector2 position,
                                                                   bool pressed) {
    auto e = std::make_shared<InputEventScreenTouch>();
    e->index = index;
    e->position = position;
    e->pressed = pressed;
    return e;
}
