/*
 * Passes its stored entry to MapView::draw_legend at each drawing, from a fixed-size control that
 * ignores the mouse.
 */
#include "game/ui/legend_sign.h"

#include "game/ui/map_view.h"

QCLASS_IMPL(LegendSign)

LegendSign::LegendSign(Dictionary entry) : _entry(std::move(entry)) {
    set_custom_minimum_size(Vector2(SIZE, SIZE));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void LegendSign::_draw() {
    MapView::draw_legend(this, _entry);
}
