#pragma once

#include "engine/scene/node2d.h"

// The campfire's ward drawn on the ground: a thin circle at the ward's edge with a broader, fainter band
// just inside it, pulsing slowly. Its owner sets the radius and advances the clock, then asks for a
// redraw.
class WardRing : public Node2D {
    QCLASS(WardRing, Node2D)
public:
    static constexpr int SEGMENTS = 160;
    static constexpr double PULSE_RATE = 1.6;  // radians of the pulse per second of the ring's clock
    static const Color COLOR;

    double radius = 0.0;
    double clock = 0.0;
    // The opacity: its base and the part that pulses.
    Vector2 alpha{0.16f, 0.1f};

    // The outer circle's opacity at the present clock.
    double opacity() const;

    void _draw() override;
};
