/*
 * Draws a round button and turns the touch hooks of its base class into `held`, `drag` and two
 * signals. `set_center` fixes both the circle and the square that takes touches, so it must run
 * again after the radius changes.
 */
#include "game/ui/touch_button.h"

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/ui/theme.h"

QCLASS_IMPL(TouchButton)

namespace {

constexpr int SEGMENTS = 40;

}  // namespace

void TouchButton::set_center(Vector2 center) {
    _center = center;
    // A radius of 40 gives a half side of 54, a square of 108.
    const float half = radius + TOUCH_MARGIN;
    _set_rect(Rect2(center - Vector2(half, half), Vector2(2 * half, 2 * half)));
    queue_redraw();
}

int TouchButton::label_size() const {
    return static_cast<int>(std::lround(radius * LABEL_SCALE));
}

void TouchButton::_taken(Vector2 /*point*/) {
    held = true;
    pressed.emit();
}

void TouchButton::_dragged(Vector2 point) {
    const float reach = 2.0f * radius;
    // With a radius of 40 the reach is 80: a finger 40 to the right gives 0.5, one 120 away gives
    // 1. A zero radius gives no drag instead of a division by zero.
    drag = reach > 0.0f ? (point - _center).limit_length(reach) / reach : Vector2();
}

void TouchButton::_let_go() {
    // The state is cleared before the signal, so listeners already see the button at rest.
    held = false;
    drag = Vector2();
    released.emit();
}

void TouchButton::_draw() {
    const Color white(1, 1, 1, 1);
    // The centre is kept in the parent's coordinates, but drawing uses the button's own.
    const Vector2 centre = _center - get_position();
    draw_circle(centre, radius, white.with_alpha(held ? HELD_ALPHA : IDLE_ALPHA));
    draw_arc(centre, radius, 0.0, Math::TAU, SEGMENTS + 1, white.with_alpha(RING_ALPHA), RING_WIDTH, true);
    const std::shared_ptr<Font> font = Theme::get_default()->get_default_font();
    if (!font || text.empty()) return;
    const int size = label_size();
    // Centred on the circle: the baseline sits half the text's height below the middle, less the descent.
    const float baseline = centre.y + (font->get_ascent(size) - font->get_descent(size)) * 0.5f;
    draw_string(font, Vector2(0.0f, baseline), text, HORIZONTAL_ALIGNMENT_CENTER, get_size().x, size,
                white.with_alpha(LABEL_ALPHA));
}
