/*
 * Draws a pulsing ring from the radius, clock and alpha its owner sets.
 */
#include "game/props/ward_ring.h"

#include <cmath>

#include "engine/core/math_funcs.h"

QCLASS_IMPL(WardRing)

const Color WardRing::COLOR{1.0f, 0.55f, 0.3f, 1.0f};

double WardRing::opacity() const {
    // The sine is moved into 0 to 1, so the default alpha swings between 0.16 and 0.26.
    const double pulse = 0.5 + 0.5 * std::sin(PULSE_RATE * clock);
    return alpha.x + alpha.y * pulse;
}

void WardRing::_draw() {
    if (radius <= 0.0) return;
    Color edge = COLOR;
    edge.a = static_cast<float>(opacity());
    draw_arc(Vector2(), static_cast<float>(radius), 0.0, Math::TAU, SEGMENTS, edge, 2.0f, true);
    Color band = edge;
    band.a = edge.a * 0.4f;
    // The stroke covers radius - 9 to radius - 3.
    draw_arc(Vector2(), static_cast<float>(radius - 6.0), 0.0, Math::TAU, SEGMENTS, band, 6.0f, true);
}
