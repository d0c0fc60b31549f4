/*
 * Holds what containers share: choosing the children that take part in the layout, measuring them,
 * and placing one inside a slot by its size flags. Placement ends in _set_rect, which rewrites the
 * child's offsets, so the container's arrangement replaces any position the child had set.
 */
#include "engine/ui/container.h"

#include <algorithm>

#include "engine/core/class_cast.h"

QCLASS_IMPL(Container)

Container::Container() {
    set_mouse_filter(MOUSE_FILTER_PASS);
}

std::vector<Control*> Container::get_layout_children() const {
    std::vector<Control*> out;
    for (Node* n : get_children()) {
        auto* c = class_cast<Control>(n);
        if (c && c->is_visible() && !c->is_set_as_top_level()) out.push_back(c);
    }
    return out;
}

void Container::fit_child_in_rect(Control* child, Rect2 rect) {
    Vector2 min = child->get_combined_minimum_size();
    Rect2 r = rect;
    const int flags[2] = {child->get_h_size_flags(), child->get_v_size_flags()};
    for (int axis = 0; axis < 2; ++axis) {
        float& pos = axis == 0 ? r.position.x : r.position.y;
        float& size = axis == 0 ? r.size.x : r.size.y;
        float want = axis == 0 ? min.x : min.y;
        float avail = axis == 0 ? rect.size.x : rect.size.y;
        // A filled axis keeps the whole slot. Otherwise a child 40 wide in a slot from 0 to 100
        // starts at 30 when centred, at 60 at the end, and at 0 with neither flag.
        if (flags[axis] & SIZE_FILL) continue;
        size = want;
        if (flags[axis] & SIZE_SHRINK_CENTER)
            pos += (avail - want) / 2;
        else if (flags[axis] & SIZE_SHRINK_END)
            pos += avail - want;
    }
    r.position = r.position.floor();
    child->_set_rect(r);
}

Vector2 Container::largest_child_minimum() const {
    Vector2 out;
    for (Control* c : get_layout_children()) {
        Vector2 m = c->get_combined_minimum_size();
        out = Vector2(std::max(out.x, m.x), std::max(out.y, m.y));
    }
    return out;
}
