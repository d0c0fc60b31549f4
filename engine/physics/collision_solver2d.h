#pragma once

#include "engine/physics/convex_core2d.h"

// Exact tests between two convex cores, done on their difference set B - A: the shapes overlap when the
// origin lies within the summed radius of it, and A moving by m touches B when the ray t * m first comes
// within that radius. Every answer depends only on its inputs, so every peer gets the same bits.
class CollisionSolver2D {
public:
    struct Separation {
        // Gap between the surfaces: negative while they overlap.
        float distance = 0.0f;
        // Unit direction that moves A away from B (B's surface normal at the contact).
        Vector2 normal{0.0f, -1.0f};
    };

    enum CastResult { CAST_MISS, CAST_HIT, CAST_START_INSIDE };

    static Separation separation(const ConvexCore2D& a, const ConvexCore2D& b);
    // A moving by `motion` against B grown by `grow`: the first fraction in [0, 1] at which they touch and
    // B's normal there. A start already in overlap answers CAST_START_INSIDE with fraction 0.
    static CastResult cast(const ConvexCore2D& a, Vector2 motion, const ConvexCore2D& b, float grow,
                           float& fraction, Vector2& normal);
    // The point of A's surface farthest along `direction`, the middle of a flat side when one faces it.
    static Vector2 support_point(const ConvexCore2D& a, Vector2 direction);
};
