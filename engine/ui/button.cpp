/*
 * Measures and draws a button's label and icon. The draw mode from the base class picks a style
 * box name and a font colour, which are looked up in the theme at each draw rather than kept.
 * get_minimum_size and _draw each work out the text width, icon size and gap on their own, so a
 * change to the spacing in one has to be made in the other.
 */
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

QCLASS_IMPL(Button)

void Button::_bind(ClassInfo& info) {
    info.property("text", &Button::get_text, &Button::set_text);
}

void Button::set_text(const String& text) {
    // Assigning the same label again costs no redraw or layout pass.
    if (text == _text) return;
    _text = text;
    update_minimum_size();
}

void Button::set_icon(std::shared_ptr<Texture2D> icon) {
    _icon = std::move(icon);
    update_minimum_size();
}

StringName Button::_state_style() const {
    switch (get_draw_mode()) {
        case DRAW_DISABLED:
            return "disabled";
        case DRAW_PRESSED:
        case DRAW_HOVER_PRESSED:
            return "pressed";
        case DRAW_HOVER:
            return "hover";
        default:
            return "normal";
    }
}

Color Button::_state_font_color() const {
    switch (get_draw_mode()) {
        case DRAW_DISABLED:
            return get_theme_color("font_disabled_color");
        case DRAW_PRESSED:
        case DRAW_HOVER_PRESSED:
            return get_theme_color("font_pressed_color");
        case DRAW_HOVER:
            return get_theme_color("font_hover_color");
        default:
            // Focus changes the colour only here: a hovered, pressed or disabled button keeps that
            // state's colour even when focused.
            return has_focus() ? get_theme_color("font_focus_color") : get_theme_color("font_color");
    }
}

Vector2 Button::get_minimum_size() const {
    auto font = get_theme_font("font");
    int size = get_theme_font_size("font_size");
    Vector2 text_size = (font && !_text.empty()) ? font->get_string_size(_text, size) : Vector2();
    // An empty label still reserves one line of the font, so the button does not collapse to its
    // margins.
    if (font && _text.empty()) text_size.y = font->get_height(size);
    Vector2 icon_size = (_icon && !_expand_icon) ? _icon->get_size() : Vector2();
    float gap = (!_text.empty() && _icon) ? static_cast<float>(get_theme_constant("h_separation")) : 0.0f;
    Vector2 content(text_size.x + icon_size.x + gap, std::max(text_size.y, icon_size.y));
    // The margins come from the normal style in every state, so hovering or pressing does not
    // change the minimum.
    return (content + get_theme_stylebox("normal")->get_minimum_size()).round();
}

void Button::_draw() {
    Rect2 box(Vector2(), get_size());
    std::shared_ptr<StyleBox> style = get_theme_stylebox(_state_style());
    // A flat button loses only this box: its content is still inset by the style, and the focus
    // box is still drawn.
    if (!_flat) style->draw(*this, box);
    if (has_focus()) get_theme_stylebox("focus")->draw(*this, box);
    Rect2 content = style->content_rect(box);
    auto font = get_theme_font("font");
    int size = get_theme_font_size("font_size");
    float x = content.position.x;
    float text_w = (font && !_text.empty()) ? font->get_string_size(_text, size).x : 0.0f;
    Vector2 icon_size;
    if (_icon) {
        icon_size = _icon->get_size();
        // Scales by height and keeps the proportions: a 32 by 16 icon in a content area 24 high
        // becomes 48 by 24. The test avoids a division by zero.
        if (_expand_icon && icon_size.y > 0) icon_size = icon_size * (content.size.y / icon_size.y);
    }
    float gap = (!_text.empty() && _icon) ? static_cast<float>(get_theme_constant("h_separation")) : 0.0f;
    float total = icon_size.x + gap + text_w;
    // Floored to a whole offset: 61 of content in a width of 100 shifts by 19, not 19.5.
    if (alignment == HORIZONTAL_ALIGNMENT_CENTER) x += std::floor((content.size.x - total) / 2);
    if (alignment == HORIZONTAL_ALIGNMENT_RIGHT) x += content.size.x - total;
    Color tint = is_disabled() ? Color(1, 1, 1, 0.5f) : Color(1, 1, 1, 1);
    if (_icon) {
        draw_texture_rect(_icon,
                          Rect2(x, content.position.y + std::floor((content.size.y - icon_size.y) / 2),
                                icon_size.x, icon_size.y),
                          tint);
        x += icon_size.x + gap;
    }
    if (font && !_text.empty()) {
        // The line is centred first, then the ascent leads down to the baseline: in a height of
        // 30, a font 20 high with an ascent of 15 gives 5 + 15 = 20.
        float baseline = content.position.y + std::floor((content.size.y - font->get_height(size)) / 2) +
                         font->get_ascent(size);
        draw_string(font, Vector2(x, baseline), _text, HORIZONTAL_ALIGNMENT_LEFT, -1.0f, size,
                    _state_font_color(), get_theme_constant("outline_size"),
                    get_theme_color("font_outline_color"));
    }
}
