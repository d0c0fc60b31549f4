/*
 * Turns the owning finger's pull from its landing point into a walking direction sent through
 * moved, and draws the stick around that point.
 */
#include "game/ui/touch_stick.h"

#include "engine/core/math_funcs.h"

QCLASS_IMPL(TouchStick)

namespace {

constexpr int SEGMENTS = 48;

}  // namespace

void TouchStick::_taken(Vector2 point) {
    // A landing alone walks nowhere: the finger has to move first.
    _origin = point;
    _knob = point;
}

void TouchStick::_dragged(Vector2 point) {
    _knob = point;
    const Vector2 pull = (_knob - _origin) / RADIUS;
    // A pull of 9 pixels has length 0.1 and sends (0, 0), 45 pixels sends 0.5, and 180 is cut to
    // 1.
    moved.emit(pull.length() > DEAD_ZONE ? pull.limit_length(1.0f) : Vector2());
}

void TouchStick::_let_go() {
    moved.emit(Vector2());
}

void TouchStick::_draw() {
    if (!is_owned()) return;
    const Color white(1, 1, 1, 1);
    // The fingers are kept in the parent's coordinates, while drawing is relative to this control.
    const Vector2 centre = _origin - get_position();
    draw_circle(centre, RADIUS, white.with_alpha(BASE_ALPHA));
    draw_arc(centre, RADIUS, 0.0, Math::TAU, SEGMENTS + 1, white.with_alpha(RING_ALPHA), RING_WIDTH, true);
    draw_circle(centre + (_knob - _origin).limit_length(RADIUS), KNOB_RADIUS, white.with_alpha(KNOB_ALPHA));
}
