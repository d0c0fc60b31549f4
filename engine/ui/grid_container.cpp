/*
 * Measures a grid from its children's minimum sizes and places each child in its cell. Cells fill
 * row by row: child i goes to column i % _columns and row i / _columns, and _measure() and _sort()
 * must agree on that. get_minimum_size() adds the measured tracks and the gaps between them.
 * _sort() measures again, hands the room beyond that minimum to expanding tracks, and turns the
 * sizes into positions.
 */
#include "engine/ui/grid_container.h"

#include <algorithm>
#include <cmath>

QCLASS_IMPL(GridContainer)

void GridContainer::set_columns(int columns) {
    // At least one column is kept, because _measure() and _sort() divide by this number.
    _columns = std::max(1, columns);
    update_minimum_size();
}

void GridContainer::_measure(std::vector<float>& widths, std::vector<float>& heights,
                             std::vector<bool>& col_expand, std::vector<bool>& row_expand) const {
    std::vector<Control*> kids = get_layout_children();
    // Division rounded up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give
    // 0.
    int rows = static_cast<int>((kids.size() + _columns - 1) / _columns);
    // With fewer children than columns, only the columns in use exist, so empty ones add neither
    // width nor separation.
    widths.assign(std::min<size_t>(_columns, kids.size()), 0.0f);
    heights.assign(rows, 0.0f);
    col_expand.assign(widths.size(), false);
    row_expand.assign(rows, false);
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t col = i % _columns, row = i / _columns;
        Vector2 m = kids[i]->get_combined_minimum_size();
        widths[col] = std::max(widths[col], m.x);
        heights[row] = std::max(heights[row], m.y);
        // One expanding child is enough to make its whole column expand.
        if (kids[i]->get_h_size_flags() & SIZE_EXPAND) col_expand[col] = true;
        if (kids[i]->get_v_size_flags() & SIZE_EXPAND) row_expand[row] = true;
    }
}

Vector2 GridContainer::get_minimum_size() const {
    std::vector<float> w, h;
    std::vector<bool> ce, re;
    _measure(w, h, ce, re);
    float hs = static_cast<float>(get_theme_constant("h_separation", "GridContainer"));
    float vs = static_cast<float>(get_theme_constant("v_separation", "GridContainer"));
    float width = 0, height = 0;
    for (float x : w) width += x;
    for (float y : h) height += y;
    // Gaps lie only between tracks. The size test also keeps the unsigned size() - 1 from wrapping
    // when there are none.
    if (w.size() > 1) width += hs * static_cast<float>(w.size() - 1);
    if (h.size() > 1) height += vs * static_cast<float>(h.size() - 1);
    return Vector2(width, height);
}

void GridContainer::_sort() {
    std::vector<Control*> kids = get_layout_children();
    if (kids.empty()) return;
    std::vector<float> w, h;
    std::vector<bool> ce, re;
    _measure(w, h, ce, re);
    float hs = static_cast<float>(get_theme_constant("h_separation", "GridContainer"));
    float vs = static_cast<float>(get_theme_constant("v_separation", "GridContainer"));
    Vector2 min = get_minimum_size();
    // Splits the spare room equally among expanding tracks, on top of their minimum: 60 spare over
    // two columns adds 30 to each. Without spare room or an expanding track the sizes stay at
    // their minimum.
    auto share = [](std::vector<float>& sizes, const std::vector<bool>& expand, float spare) {
        int n = static_cast<int>(std::count(expand.begin(), expand.end(), true));
        if (n == 0 || spare <= 0) return;
        for (size_t i = 0; i < sizes.size(); ++i)
            if (expand[i]) sizes[i] += spare / static_cast<float>(n);
    };
    share(w, ce, get_size().x - min.x);
    share(h, re, get_size().y - min.y);
    std::vector<float> xs(w.size()), ys(h.size());
    // Each track starts where the previous one ends plus one gap; this has to follow share(),
    // which changes the sizes.
    for (size_t i = 1; i < w.size(); ++i) xs[i] = xs[i - 1] + w[i - 1] + hs;
    for (size_t i = 1; i < h.size(); ++i) ys[i] = ys[i - 1] + h[i - 1] + vs;
    for (size_t i = 0; i < kids.size(); ++i) {
        size_t col = i % _columns, row = i / _columns;
        fit_child_in_rect(
            kids[i], Rect2(std::round(xs[col]), std::round(ys[row]), std::round(w[col]), std::round(h[row])));
    }
}
