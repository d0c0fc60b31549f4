/*
 * Centres each layout child at its minimum size, and needs as much room itself as the largest of
 * them.
 */
#include "engine/ui/center_container.h"

QCLASS_IMPL(CenterContainer)

Vector2 CenterContainer::get_minimum_size() const {
    return largest_child_minimum();
}

void CenterContainer::_sort() {
    for (Control* c : get_layout_children()) {
        Vector2 m = c->get_combined_minimum_size();
        // With _use_top_left a 40 by 20 child goes to (-20, -10), its middle on the container's
        // origin.
        Vector2 pos = _use_top_left ? -m / 2 : ((get_size() - m) / 2).floor();
        c->_set_rect(Rect2(pos, m));
    }
}
