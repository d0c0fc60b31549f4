#pragma once

#include "engine/core/vector2i.h"

// An axis-aligned rectangle of whole numbers: `position` is the corner with the smallest coordinates.
struct Rect2i {
    Vector2i position;
    Vector2i size;

    constexpr Rect2i() = default;
    constexpr Rect2i(Vector2i p, Vector2i s) : position(p), size(s) {}
    constexpr Rect2i(int x, int y, int w, int h) : position(x, y), size(w, h) {}

    constexpr Vector2i end() const { return position + size; }
    constexpr int get_area() const { return size.x * size.y; }
    // Half-open like Rect2: the far row and column are outside.
    constexpr bool has_point(const Vector2i& p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    constexpr bool operator==(const Rect2i& o) const { return position == o.position && size == o.size; }
    constexpr bool operator!=(const Rect2i& o) const { return !(*this == o); }
};
