/*
 * Works out the margins of a themed box and paints the flat kind from plain polygons. Drawing goes
 * from the shadow to the centre to the border, each built from the same rounded outline at
 * different sizes and radii. Radii are clamped before an outline is made, and one detail value
 * serves a whole draw, so the outer and inner outlines have equal point counts.
 */
#include "engine/ui/style_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/canvas_item.h"

// A negative content margin means unset, while 0 is a real choice: a flat box with a border of 2
// gives 2 when unset and 0 when set to 0.
float StyleBox::get_margin(Side side) const {
    return _content_margin[side] >= 0 ? _content_margin[side] : _default_margin(side);
}

Vector2 StyleBox::get_minimum_size() const {
    return Vector2(get_margin(SIDE_LEFT) + get_margin(SIDE_RIGHT),
                   get_margin(SIDE_TOP) + get_margin(SIDE_BOTTOM));
}

Rect2 StyleBox::content_rect(Rect2 rect) const {
    Vector2 pos = rect.position + Vector2(get_margin(SIDE_LEFT), get_margin(SIDE_TOP));
    Vector2 size = rect.size - get_minimum_size();
    // Margins wider than the box leave an empty size, not a negative one.
    return Rect2(pos, Vector2(std::max(0.0f, size.x), std::max(0.0f, size.y)));
}

namespace {

// The outline of a rounded rectangle, clockwise from the top-left corner's start.
std::vector<Vector2> rounded_outline(Rect2 r, const std::array<float, 4>& radius, int detail) {
    std::vector<Vector2> points;
    const Vector2 centres[4] = {
        r.position + Vector2(radius[CORNER_TOP_LEFT], radius[CORNER_TOP_LEFT]),
        Vector2(r.end().x - radius[CORNER_TOP_RIGHT], r.position.y + radius[CORNER_TOP_RIGHT]),
        r.end() - Vector2(radius[CORNER_BOTTOM_RIGHT], radius[CORNER_BOTTOM_RIGHT]),
        Vector2(r.position.x + radius[CORNER_BOTTOM_LEFT], r.end().y - radius[CORNER_BOTTOM_LEFT]),
    };
    for (int c = 0; c < 4; ++c) {
        // The angle starts at the left and, with y pointing down, turns towards the top. For a box
        // at the origin with radius 10 the first corner runs from (0, 10) to (10, 0). The centres
        // are listed in Corner order so that each further quarter turn meets its own corner.
        double start = M_PI + c * M_PI / 2;
        // Every corner gives detail + 1 points, even a square one, so an outer and an inner outline pair
        // up point by point into a ring.
        for (int i = 0; i <= detail; ++i) {
            double a = start + (M_PI / 2) * i / detail;
            points.push_back(centres[c] +
                             Vector2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))) *
                                 radius[c]);
        }
    }
    return points;
}

// A positive shrink gives the tighter curve inside a border, a negative one the wider curve of a
// shadow ring. A wanted radius of 15 in a 100 by 20 box becomes 10, half the short side.
std::array<float, 4> clamp_radii(Rect2 r, const std::array<int, 4>& wanted, float shrink) {
    float limit = std::min(r.size.x, r.size.y) * 0.5f;
    std::array<float, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = std::clamp(static_cast<float>(wanted[i]) - shrink, 0.0f, std::max(0.0f, limit));
    return out;
}

}  // namespace

void StyleBoxFlat::draw(CanvasItem& item, Rect2 rect) const {
    if (rect.size.x <= 0 || rect.size.y <= 0) return;
    int detail = std::max(1, corner_detail);
    if (shadow_size > 0 && shadow_color.a > 0) {
        // Rings of fading alpha make a soft edge without a blur pass.
        for (int i = shadow_size; i >= 1; --i) {
            Rect2 s(rect.position + shadow_offset - Vector2(i, i), rect.size + Vector2(i * 2, i * 2));
            Color c =
                shadow_color.with_alpha(shadow_color.a * (1.0f - static_cast<float>(i) / (shadow_size + 1)) /
                                        static_cast<float>(shadow_size) * 2.0f);
            item.draw_colored_polygon(
                rounded_outline(s, clamp_radii(s, corner_radius, -static_cast<float>(i)), detail), c);
        }
    }
    bool has_border = std::any_of(border_width.begin(), border_width.end(), [](int w) { return w > 0; });
    Rect2 inner(rect.position + Vector2(border_width[SIDE_LEFT], border_width[SIDE_TOP]),
                rect.size - Vector2(border_width[SIDE_LEFT] + border_width[SIDE_RIGHT],
                                    border_width[SIDE_TOP] + border_width[SIDE_BOTTOM]));
    inner.size = Vector2(std::max(0.0f, inner.size.x), std::max(0.0f, inner.size.y));
    // One shrink serves all corners, taken from the widest border: radius 10 with a border of 2
    // gives an inner radius of 8.
    float shrink = static_cast<float>(*std::max_element(border_width.begin(), border_width.end()));
    std::vector<Vector2> inner_outline =
        rounded_outline(inner, clamp_radii(inner, corner_radius, shrink), detail);
    if (draw_center && inner.size.x > 0 && inner.size.y > 0)
        item.draw_colored_polygon(inner_outline, bg_color);
    if (has_border && border_color.a > 0) {
        // The border is a ring between the two outlines, so a see-through centre stays see-through.
        std::vector<Vector2> outer = rounded_outline(rect, clamp_radii(rect, corner_radius, 0), detail);
        const size_t n = outer.size();
        for (size_t i = 0; i < n; ++i) {
            // The last point joins back to the first, which closes the ring.
            size_t j = (i + 1) % n;
            // The repeated points of a square corner make quads with no area, which are skipped.
            if (outer[i] == outer[j] && inner_outline[i] == inner_outline[j]) continue;
            item.draw_colored_polygon({outer[i], outer[j], inner_outline[j], inner_outline[i]}, border_color);
        }
    }
}
