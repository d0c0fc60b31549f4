/*
 * Draws a toggle indicator at the left and lets Button draw the label beside it. The indicator's
 * width plus 6 is added to Button's minimum width and used again as the shift of the drawing
 * transform, so the two must stay in step. CheckBox works out the indicator's rectangle, and the
 * virtual _draw_indicator, which CheckButton replaces, paints it.
 */
#include "engine/ui/check_box.h"

#include <cmath>

QCLASS_IMPL(CheckBox)
QCLASS_IMPL(CheckButton)

CheckBox::CheckBox() {
    set_toggle_mode(true);
    set_flat(true);
    alignment = HORIZONTAL_ALIGNMENT_LEFT;
}

// Both classes read the size under the CheckButton type. A result of 0 falls back to 18, and the
// switch is twice as wide: 36.
float CheckBox::_indicator_width() const {
    float side = static_cast<float>(get_theme_constant("check_size", "CheckButton"));
    if (side <= 0) side = 18;
    return is_class("CheckButton") ? side * 2 : side;
}

Vector2 CheckBox::get_minimum_size() const {
    Vector2 base = Button::get_minimum_size();
    float side = static_cast<float>(get_theme_constant("check_size", "CheckButton"));
    return Vector2(base.x + _indicator_width() + 6, std::max(base.y, side));
}

void CheckBox::_draw() {
    float w = _indicator_width();
    float side = static_cast<float>(get_theme_constant("check_size", "CheckButton"));
    if (side <= 0) side = 18;
    Rect2 indicator(2, std::floor((get_size().y - side) / 2), w, side);
    _draw_indicator(indicator);
    // The text follows the indicator.
    draw_set_transform(Vector2(w + 6, 0));
    Button::_draw();
    draw_set_transform(Vector2());
}

void CheckBox::_draw_indicator(Rect2 r) {
    Color edge = get_theme_color("font_color");
    draw_rect(r, Color(0.05f, 0.05f, 0.06f), true);
    draw_rect(r, edge, false, 1.0f);
    if (is_pressed()) draw_rect(r.grow(-4), edge, true);
}

void CheckButton::_draw_indicator(Rect2 r) {
    Color edge = get_theme_color("font_color");
    Color track = is_pressed() ? Color(0.55f, 0.45f, 0.22f) : Color(0.12f, 0.12f, 0.13f);
    float radius = r.size.y / 2;
    // The track is a rectangle between two round ends: at 36 by 18 the radius is 9, the straight
    // part is 18 wide, and the knob's centre sits 9 or 27 from the left.
    draw_rect(Rect2(r.position.x + radius, r.position.y, r.size.x - 2 * radius, r.size.y), track, true);
    draw_circle(r.position + Vector2(radius, radius), radius, track);
    draw_circle(r.position + Vector2(r.size.x - radius, radius), radius, track);
    float knob_x = is_pressed() ? r.size.x - radius : radius;
    draw_circle(r.position + Vector2(knob_x, radius), radius - 3, edge);
}
