/*
 * Registers the colour as a property, read and written through its accessors.
 */
#include "engine/ui/color_rect.h"

QCLASS_IMPL(ColorRect)

void ColorRect::_bind(ClassInfo& info) {
    info.property("color", &ColorRect::get_color, &ColorRect::set_color);
}
