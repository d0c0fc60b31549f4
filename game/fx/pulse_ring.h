#pragma once

#include "engine/scene/node2d.h"

// The expanding ring of a pulse: a faint disc under a bright outline, both at `radius` × `spread`.
class PulseRing : public Node2D {
    QCLASS(PulseRing, Node2D)
public:
    static constexpr float FILL_ALPHA = 0.12f;
    static constexpr float LINE_ALPHA = 0.8f;
    static constexpr float LINE_WIDTH = 3.0f;
    static constexpr int SEGMENTS = 64;

    float radius = 0.0f;
    Color color{1, 1, 1, 1};
    // The share of the radius drawn now, grown by the pulse's animation.
    float spread = 1.0f;

    void _draw() override;
};
