/*
 * Draws a translucent disc and its outline at the currently animated radius, and nothing when that
 * radius is zero or below.
 */
#include "game/fx/pulse_ring.h"

#include "engine/core/math_funcs.h"

QCLASS_IMPL(PulseRing)

void PulseRing::_draw() {
    const float r = radius * spread;
    if (r <= 0.0f) return;
    draw_circle(Vector2(), r, color.with_alpha(FILL_ALPHA));
    draw_arc(Vector2(), r, 0.0, Math::TAU, SEGMENTS, color.with_alpha(LINE_ALPHA), LINE_WIDTH, true);
}
