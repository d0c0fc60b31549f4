/*
 * Lays children out in a row or a column with one code path, as along() and across() pick the axis
 * from _vertical. The minimum size adds up the children's minimums and gaps, and takes the
 * thickest child across. _sort() starts from the minimums, shares spare room among expanding
 * children by stretch ratio, then places them all in order.
 */
#include "engine/ui/box_container.h"

#include <algorithm>
#include <cmath>

QCLASS_IMPL(BoxContainer)
QCLASS_IMPL(HBoxContainer)
QCLASS_IMPL(VBoxContainer)

namespace {
float along(Vector2 v, bool vertical) {
    return vertical ? v.y : v.x;
}
float across(Vector2 v, bool vertical) {
    return vertical ? v.x : v.y;
}
}  // namespace

Vector2 BoxContainer::get_minimum_size() const {
    float sep = static_cast<float>(get_theme_constant("separation", "BoxContainer"));
    float a = 0, c = 0;
    int n = 0;
    for (Control* child : get_layout_children()) {
        Vector2 m = child->get_combined_minimum_size();
        a += along(m, _vertical);
        c = std::max(c, across(m, _vertical));
        ++n;
    }
    if (n > 1) a += sep * static_cast<float>(n - 1);
    return _vertical ? Vector2(c, a) : Vector2(a, c);
}

void BoxContainer::_sort() {
    std::vector<Control*> kids = get_layout_children();
    // Also guards the gap count below, where size() - 1 of an empty list would wrap around.
    if (kids.empty()) return;
    float sep = static_cast<float>(get_theme_constant("separation", "BoxContainer"));
    float total = along(get_size(), _vertical);
    float thickness = across(get_size(), _vertical);
    struct Item {
        Control* c;
        float min;
        float size;
        bool expand;
        bool done;
    };
    std::vector<Item> items;
    float used = sep * static_cast<float>(kids.size() - 1);
    float ratio_sum = 0;
    for (Control* k : kids) {
        float m = along(k->get_combined_minimum_size(), _vertical);
        int flags = _vertical ? k->get_v_size_flags() : k->get_h_size_flags();
        bool expand = (flags & SIZE_EXPAND) != 0;
        items.push_back({k, m, m, expand, !expand});
        used += m;
        if (expand) ratio_sum += k->get_stretch_ratio();
    }
    // In a box that is too small this is 0, and the children keep their minimums and run past the
    // end.
    float spare = std::max(0.0f, total - used);
    // Share the spare room by ratio; a child whose share is below its minimum keeps its minimum and
    // leaves the rest to the others, so ratios hold wherever they can.
    bool again = ratio_sum > 0;
    // Ratios apply to whole sizes, not just to the spare room, so the expanding children's
    // minimums go back into the pool.
    float pool = spare;
    for (Item& it : items)
        if (it.expand) pool += it.min;
    // With ratios 1 and 1, minimums 200 and 50 and a pool of 300, the share of 150 is under 200,
    // so the first child keeps 200 and the second gets the remaining 100.
    while (again) {
        again = false;
        for (Item& it : items) {
            if (it.done) continue;
            float share = pool * it.c->get_stretch_ratio() / ratio_sum;
            if (share < it.min) {
                it.size = it.min;
                it.done = true;
                pool -= it.min;
                ratio_sum -= it.c->get_stretch_ratio();
                again = ratio_sum > 0;
                // The pool and ratio sum have changed, so shares set earlier in this pass are
                // stale and are worked out again.
                break;
            }
            it.size = share;
        }
    }
    float offset = 0;
    bool any_expand = std::any_of(items.begin(), items.end(), [](const Item& i) { return i.expand; });
    if (!any_expand) {
        if (_alignment == ALIGNMENT_CENTER) offset = std::floor(spare / 2);
        if (_alignment == ALIGNMENT_END) offset = spare;
    }
    for (Item& it : items) {
        // Both edges are rounded from the exact offset, so errors do not add up: three children of
        // 33.33 without gaps get the edges 0, 33, 67 and 100.
        float start = std::round(offset);
        float end = std::round(offset + it.size);
        Rect2 r =
            _vertical ? Rect2(0, start, thickness, end - start) : Rect2(start, 0, end - start, thickness);
        fit_child_in_rect(it.c, r);
        offset += it.size + sep;
    }
}
