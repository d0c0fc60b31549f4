/*
 * Describes a pointer move as text, giving its position and its relative move.
 */
#include "engine/input/input_event_mouse_motion.h"

#include <fmt/core.h>

QCLASS_IMPL(InputEventMouseMotion)

String InputEventMouseMotion::as_text() const {
    return fmt::format("InputEventMouseMotion(at=({}, {}), relative=({}, {}))", position.x, position.y,
                       relative.x, relative.y);
}
