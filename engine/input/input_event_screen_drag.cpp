/*
 * Builds finger drag events and describes them as text; the class has no action_match of its own,
 * so a drag held as a binding matches nothing.
 */
#include "engine/input/input_event_screen_drag.h"

#include <fmt/core.h>

QCLASS_IMPL(InputEventScreenDrag)

String InputEventScreenDrag::as_text() const {
    return fmt::format("InputEventScreenDrag(index={}, at=({}, {}), relative=({}, {}))", index, position.x,
                       position.y, relative.x, relative.y);
}

std::shared_ptr<InputEventScreenDrag> InputEventScreenDrag::make(int index, Vector2 position,
                                                                 Vector2 relative) {
    auto e = std::make_shared<InputEventScreenDrag>();
    e->index = index;
    e->position = position;
    e->relative = relative;
    return e;
}
