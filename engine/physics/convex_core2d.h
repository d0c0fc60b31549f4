#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/rect2.h"
#include "engine/core/transform2d.h"

// Every shape the game collides is a convex core (a point, a segment or a quadrilateral) grown by a
// radius: a circle is a point with a radius, a capsule a segment with one, a rectangle a box with none.
// One set of exact routines then serves every pair of shapes.
struct ConvexCore2D {
    static constexpr int MAX_POINTS = 4;

    int count = 1;
    Vector2 points[MAX_POINTS];
    float radius = 0.0f;

    // Points of a polygon core wind so that (edge.y, -edge.x) points outward; a mirroring transform
    // flips the winding back.
    ConvexCore2D transformed(const Transform2D& t) const {
        ConvexCore2D out;
        out.count = count;
        for (int i = 0; i < count; ++i) out.points[i] = t.xform(points[i]);
        float sx = t.x.length();
        float sy = t.y.length();
        out.radius = radius * std::max(sx, sy);
        if (count >= 3 && t.determinant() < 0.0f) std::reverse(out.points, out.points + count);
        return out;
    }

    Rect2 aabb() const {
        Vector2 lo = points[0];
        Vector2 hi = points[0];
        for (int i = 1; i < count; ++i) {
            lo = Vector2(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y));
            hi = Vector2(std::max(hi.x, points[i].x), std::max(hi.y, points[i].y));
        }
        return Rect2(lo.x - radius, lo.y - radius, hi.x - lo.x + 2 * radius, hi.y - lo.y + 2 * radius);
    }

    Vector2 center() const {
        Vector2 c;
        for (int i = 0; i < count; ++i) c += points[i];
        return c / static_cast<float>(count);
    }
};
