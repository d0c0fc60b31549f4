/*
 * Asks for the largest child minimum plus the margins, and gives all its children the same
 * rectangle inside them.
 */
#include "engine/ui/margin_container.h"

QCLASS_IMPL(MarginContainer)

void MarginContainer::set_margin_all(int margin) {
    for (const char* side : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        add_theme_constant_override(side, margin);
}

Vector2 MarginContainer::get_minimum_size() const {
    return largest_child_minimum() + Vector2(_margin("margin_left") + _margin("margin_right"),
                                             _margin("margin_top") + _margin("margin_bottom"));
}

void MarginContainer::_sort() {
    // With margins of 10 all round, a 100 by 60 container gives each child a rectangle at (10, 10)
    // of 80 by 40.
    Rect2 r(_margin("margin_left"), _margin("margin_top"),
            get_size().x - _margin("margin_left") - _margin("margin_right"),
            get_size().y - _margin("margin_top") - _margin("margin_bottom"));
    for (Control* c : get_layout_children()) fit_child_in_rect(c, r);
}
