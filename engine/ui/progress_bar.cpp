/*
 * Paints a value's position in its range as a filled rectangle inside a themed box. The fill and
 * the text both come from the ratio that Range computes. Layers go back to front, background,
 * fill, then text, so the percentage stays readable over the bar.
 */
#include "engine/ui/progress_bar.h"

#include <cmath>

#include "fmt/format.h"

QCLASS_IMPL(ProgressBar)

ProgressBar::ProgressBar() {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // A zero step turns off the snapping in Range, so the bar can stop anywhere.
    set_step(0.0);
}

Vector2 ProgressBar::get_minimum_size() const {
    Vector2 m = get_theme_stylebox("background")->get_minimum_size();
    if (_show_percentage) {
        auto font = get_theme_font("font");
        if (font) m.y = std::max(m.y, font->get_height(get_theme_font_size("font_size")));
    }
    return m;
}

void ProgressBar::_draw() {
    Vector2 size = get_size();
    get_theme_stylebox("background")->draw(*this, Rect2(Vector2(), size));
    float r = static_cast<float>(get_as_ratio());
    Rect2 fill;
    // Modes that start from the far edge shift the origin by the unfilled part: at r = 0.25 and
    // width 200, end to begin gives x = 150 and width 50.
    switch (fill_mode) {
        case FILL_BEGIN_TO_END:
            fill = Rect2(0, 0, size.x * r, size.y);
            break;
        case FILL_END_TO_BEGIN:
            fill = Rect2(size.x * (1 - r), 0, size.x * r, size.y);
            break;
        case FILL_TOP_TO_BOTTOM:
            fill = Rect2(0, 0, size.x, size.y * r);
            break;
        case FILL_BOTTOM_TO_TOP:
            fill = Rect2(0, size.y * (1 - r), size.x, size.y * r);
            break;
    }
    if (fill.size.x > 0 && fill.size.y > 0) get_theme_stylebox("fill")->draw(*this, fill);
    if (!_show_percentage) return;
    auto font = get_theme_font("font");
    if (!font) return;
    int fs = get_theme_font_size("font_size");
    // This is the place in the range, not the raw value: 75 in a range of 50 to 150 reads 25%.
    String text = fmt::format("{}%", static_cast<int>(std::round(r * 100)));
    float baseline = std::floor((size.y - font->get_height(fs)) / 2) + font->get_ascent(fs);
    draw_string(font, Vector2(0, baseline), text, HORIZONTAL_ALIGNMENT_CENTER, size.x, fs,
                get_theme_color("font_color"), get_theme_constant("outline_size"),
                get_theme_color("font_outline_color"));
}
