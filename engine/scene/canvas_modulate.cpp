/*
 * Registers the canvas tint's colour as a property.
 */
#include "engine/scene/canvas_modulate.h"

QCLASS_IMPL(CanvasModulate)

void CanvasModulate::_bind(ClassInfo& info) {
    info.property("color", &CanvasModulate::get_color, &CanvasModulate::set_color);
}
