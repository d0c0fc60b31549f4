/*
 * Holds a 2D affine transform as two basis columns and a translation, builds it from angles and
 * scales, and takes it apart again. Points pass through the basis and then the origin, while
 * directions use the basis alone. Composition, inversion and the rectangle mapping are built on
 * those two steps, and interpolation goes through rotation, scale and position rather than the raw
 * columns.
 */
#pragma once

#include <cmath>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"

// A 2D affine transform: columns x and y are the basis, origin the translation.
struct Transform2D {
    Vector2 x{1.0f, 0.0f};
    Vector2 y{0.0f, 1.0f};
    Vector2 origin;

    constexpr Transform2D() = default;
    constexpr Transform2D(Vector2 px, Vector2 py, Vector2 po) : x(px), y(py), origin(po) {}
    Transform2D(double rotation, Vector2 position) : origin(position) {
        float c = static_cast<float>(std::cos(rotation));
        float s = static_cast<float>(std::sin(rotation));
        x = Vector2(c, s);
        y = Vector2(-s, c);
    }
    // Rotation, then scale, then skew, as nodes compose their local transform.
    static Transform2D from_parts(Vector2 position, double rotation, Vector2 scale, double skew = 0.0) {
        Transform2D t;
        t.origin = position;
        // Most things drawn are neither turned nor skewed: the same numbers without the trigonometry (the
        // sine of a signed zero is that zero).
        if (rotation == 0.0 && skew == 0.0) {
            t.x = Vector2(1.0f, static_cast<float>(rotation)) * scale.x;
            t.y = Vector2(static_cast<float>(-(rotation + skew)), 1.0f) * scale.y;
            return t;
        }
        t.x =
            Vector2(static_cast<float>(std::cos(rotation)), static_cast<float>(std::sin(rotation))) * scale.x;
        // Skew is an extra angle on the y column alone, so x keeps its direction and both columns
        // keep the lengths given by scale.
        t.y = Vector2(static_cast<float>(-std::sin(rotation + skew)),
                      static_cast<float>(std::cos(rotation + skew))) *
              scale.y;
        return t;
    }

    double get_rotation() const { return std::atan2(x.y, x.x); }
    Vector2 get_scale() const {
        // A mirrored basis is reported as a negative y scale. Scale (-1, 1) without rotation reads
        // back as half a turn with scale (1, -1), which is the same matrix.
        float det_sign = determinant() < 0 ? -1.0f : 1.0f;
        return Vector2(x.length(), det_sign * y.length());
    }
    Vector2 get_origin() const { return origin; }
    float determinant() const { return x.x * y.y - x.y * y.x; }

    Vector2 basis_xform(const Vector2& v) const {
        return Vector2(x.x * v.x + y.x * v.y, x.y * v.x + y.y * v.y);
    }
    Vector2 xform(const Vector2& v) const { return basis_xform(v) + origin; }
    Transform2D affine_inverse() const {
        float det = determinant();
        // A basis without area has no inverse; the zero factor then sends every point to zero
        // instead of dividing by zero.
        float idet = det != 0.0f ? 1.0f / det : 0.0f;
        Transform2D inv;
        inv.x = Vector2(y.y * idet, -x.y * idet);
        inv.y = Vector2(-y.x * idet, x.x * idet);
        inv.origin = inv.basis_xform(-origin);
        return inv;
    }
    Vector2 xform_inv(const Vector2& v) const { return affine_inverse().xform(v); }
    Rect2 xform(const Rect2& r) const {
        Vector2 a = xform(r.position);
        // Starts at a real corner, because a default rectangle would pull its own position into
        // the bounds. All four corners count, since a rotation can make any of them the outermost.
        Rect2 out(a, Vector2());
        out = out.expand(xform(Vector2(r.position.x + r.size.x, r.position.y)));
        out = out.expand(xform(Vector2(r.position.x, r.position.y + r.size.y)));
        out = out.expand(xform(r.end()));
        return out;
    }
    Transform2D operator*(const Transform2D& o) const {
        // The right operand applies first: (a * b).xform(v) matches a.xform(b.xform(v)). Its
        // columns are directions and skip this translation; its origin is a point and takes it.
        return Transform2D(basis_xform(o.x), basis_xform(o.y), xform(o.origin));
    }
    // Interpolates position, rotation and scale separately so a turning body does not shrink.
    Transform2D interpolate_with(const Transform2D& to, float t) const;

    bool operator==(const Transform2D& o) const { return x == o.x && y == o.y && origin == o.origin; }
    bool operator!=(const Transform2D& o) const { return !(*this == o); }
};

inline Transform2D Transform2D::interpolate_with(const Transform2D& to, float t) const {
    double r1 = get_rotation();
    double r2 = to.get_rotation();
    double diff = std::fmod(r2 - r1, 6.28318530717958647692);
    // Takes the shorter way round. From 3.0 to -3.0, diff is -6.0 and dist is about 0.283, so the
    // body turns slightly forward instead of almost a full circle back.
    double dist = std::fmod(2.0 * diff, 6.28318530717958647692) - diff;
    Vector2 s = get_scale().lerp(to.get_scale(), t);
    Transform2D out = from_parts(origin.lerp(to.origin, t), r1 + dist * t, s);
    return out;
}
