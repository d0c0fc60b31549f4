#pragma once

#include <vector>

#include "engine/core/vector2.h"

// Outlines for drawing what the physics sees in windowed checks, centred on their origin.
inline std::vector<Vector2> box_outline(Vector2 size) {
    const Vector2 h = size * 0.5f;
    return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

inline std::vector<Vector2> disc_outline(float radius, int segments = 20) {
    std::vector<Vector2> points;
    for (int i = 0; i < segments; ++i)
        points.push_back(Vector2::from_angle(i * 2 * 3.14159265 / segments) * radius);
    return points;
}
