/*
 * Stores a rectangle as a corner and a size, and derives the far corner whenever it is needed. The
 * tests and combining methods assume sizes that are not negative, and nothing here normalises
 * them. Methods that change the shape return a new rectangle and leave this one as it was.
 */
#pragma once

#include <algorithm>

#include "engine/core/vector2.h"

// An axis-aligned rectangle: `position` is the corner with the smallest coordinates.
struct Rect2 {
    Vector2 position;
    Vector2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vector2 p, Vector2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    Vector2 end() const { return position + size; }
    Vector2 get_center() const { return position + size * 0.5f; }
    float get_area() const { return size.x * size.y; }
    // Half-open: the far edges are outside, so neighbouring cells never share a point.
    bool has_point(const Vector2& p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    Vector2 clamp_point(const Vector2& p) const {
        // The far edges are allowed here, so a clamped point can lie on one and still fail
        // has_point.
        return Vector2(std::clamp(p.x, position.x, position.x + size.x),
                       std::clamp(p.y, position.y, position.y + size.y));
    }
    Rect2 grow(float by) const {
        // The size grows by twice the amount because both sides move: width 10 grown by 2 gives
        // 14.
        return Rect2(position.x - by, position.y - by, size.x + by * 2, size.y + by * 2);
    }
    bool intersects(const Rect2& o) const {
        // Strict comparisons mean that rectangles which merely share an edge do not intersect.
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    bool encloses(const Rect2& o) const {
        // Edges may coincide, so a rectangle encloses itself.
        return o.position.x >= position.x && o.position.y >= position.y && o.end().x <= end().x &&
               o.end().y <= end().y;
    }
    Rect2 merge(const Rect2& o) const {
        Vector2 a(std::min(position.x, o.position.x), std::min(position.y, o.position.y));
        Vector2 b(std::max(end().x, o.end().x), std::max(end().y, o.end().y));
        return Rect2(a, b - a);
    }
    Rect2 expand(const Vector2& p) const {
        Vector2 a(std::min(position.x, p.x), std::min(position.y, p.y));
        // A point beyond the far corner becomes the new far corner, where the half-open has_point
        // still reports it outside.
        Vector2 b(std::max(end().x, p.x), std::max(end().y, p.y));
        return Rect2(a, b - a);
    }
    bool operator==(const Rect2& o) const { return position == o.position && size == o.size; }
    bool operator!=(const Rect2& o) const { return !(*this == o); }
};
