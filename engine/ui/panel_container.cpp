/*
 * Sizes, places and paints from one "panel" style box, so the room added to the largest child
 * minimum matches the border the children are kept inside.
 */
#include "engine/ui/panel_container.h"

QCLASS_IMPL(PanelContainer)

Vector2 PanelContainer::get_minimum_size() const {
    return largest_child_minimum() + get_theme_stylebox("panel")->get_minimum_size();
}

void PanelContainer::_sort() {
    Rect2 r = get_theme_stylebox("panel")->content_rect(Rect2(Vector2(), get_size()));
    for (Control* c : get_layout_children()) fit_child_in_rect(c, r);
}

void PanelContainer::_draw() {
    get_theme_stylebox("panel")->draw(*this, Rect2(Vector2(), get_size()));
}
