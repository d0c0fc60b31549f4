#include "game/ui/icon_glyph.h"

#include "engine/ui/base_button.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(IconGlyph)

bool IconGlyph::_button_disabled() const {
    auto* button = dynamic_cast<BaseButton*>(get_parent());
    return button && button->is_disabled();
}

void IconGlyph::_ready() {
    _drawn_disabled = _button_disabled();
    queue_redraw();
}

void IconGlyph::_process(double) {
    // The button repaints itself when it is disabled or enabled; the glyph on top has to follow it.
    if (_button_disabled() != _drawn_disabled) queue_redraw();
}

void IconGlyph::_draw() {
    _drawn_disabled = _button_disabled();
    const Color ink = UiStyle::TEXT.with_alpha(_drawn_disabled ? DISABLED_ALPHA : 1.0f);
    const Vector2 m = get_size() / 2.0f;
    if (glyph == StringName("close")) {
        draw_line(m + Vector2(-7, -7), m + Vector2(7, 7), ink, 2.5f, true);
        draw_line(m + Vector2(-7, 7), m + Vector2(7, -7), ink, 2.5f, true);
        return;
    }
    // The front sheet is filled, so it hides the back sheet where they overlap.
    const Vector2 sheet(12, 14);
    draw_rect(Rect2(m + Vector2(-3, -9), sheet), ink, false, 2.0f);
    const Rect2 front(m + Vector2(-9, -3), sheet);
    draw_rect(front, Color(0.07f, 0.08f, 0.1f), true);
    draw_rect(front, ink, false, 2.0f);
}
