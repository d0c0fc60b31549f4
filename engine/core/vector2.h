/*
 * Does plane geometry on pairs of floats by value: methods and binary operators return a new
 * vector, and only the compound assignments change the one they are called on. Angles are in
 * radians, growing from the x axis toward the y axis. Distances and directions build on the
 * difference of two points, and signed angles on atan2.
 */
#pragma once

#include <cmath>

// A 2D vector of 32-bit reals: files and peers carry exactly this width.
struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float px, float py) : x(px), y(py) {}

    static Vector2 from_angle(double angle) {
        return Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }

    float length() const { return std::sqrt(x * x + y * y); }
    float length_squared() const { return x * x + y * y; }
    Vector2 normalized() const {
        float l = length_squared();
        // An exact zero length would divide 0 by 0 and give NaN, so the zero vector stays zero.
        // (3, 4) has squared length 25, root 5, and becomes (0.6, 0.8).
        if (l == 0.0f) return Vector2();
        l = std::sqrt(l);
        return Vector2(x / l, y / l);
    }
    // The tolerance is on the squared length, so the length itself may be off by about 0.00005.
    bool is_normalized() const { return std::abs(length_squared() - 1.0f) < 0.0001f; }
    float dot(const Vector2& o) const { return x * o.x + y * o.y; }
    float cross(const Vector2& o) const { return x * o.y - y * o.x; }
    float angle() const { return std::atan2(y, x); }
    // Signed shortest turn, from -pi to pi; both lengths cancel out, so neither vector has to be
    // normalized. From (1, 0) to (0, 1) cross is 1 and dot is 0, giving pi/2.
    float angle_to(const Vector2& o) const { return std::atan2(cross(o), dot(o)); }
    float angle_to_point(const Vector2& to) const { return (to - *this).angle(); }
    float distance_to(const Vector2& o) const { return (o - *this).length(); }
    float distance_squared_to(const Vector2& o) const { return (o - *this).length_squared(); }
    Vector2 direction_to(const Vector2& to) const { return (to - *this).normalized(); }
    Vector2 rotated(double by) const {
        float s = static_cast<float>(std::sin(by));
        float c = static_cast<float>(std::cos(by));
        return Vector2(x * c - y * s, x * s + y * c);
    }
    // t is not clamped, so values outside 0 to 1 go past the ends.
    Vector2 lerp(const Vector2& to, float t) const { return Vector2(x + (to.x - x) * t, y + (to.y - y) * t); }
    Vector2 move_toward(const Vector2& to, float delta) const {
        Vector2 v = to - *this;
        float len = v.length();
        // Returning the target itself ends the walk exactly on it: from 0 to 10 in steps of 4
        // gives 4, 8, then 10. The second test keeps a zero length out of the division when delta
        // is negative.
        return (len <= delta || len < 1e-6f) ? to : *this + v / len * delta;
    }
    Vector2 limit_length(float max_length = 1.0f) const {
        float l = length();
        if (l > 0.0f && max_length < l) return *this / l * max_length;
        return *this;
    }
    Vector2 orthogonal() const { return Vector2(y, -x); }
    Vector2 abs() const { return Vector2(std::abs(x), std::abs(y)); }
    Vector2 floor() const { return Vector2(std::floor(x), std::floor(y)); }
    Vector2 round() const { return Vector2(std::round(x), std::round(y)); }
    bool is_finite() const { return std::isfinite(x) && std::isfinite(y); }
    bool is_zero_approx() const { return std::abs(x) < 1e-5f && std::abs(y) < 1e-5f; }
    bool is_equal_approx(const Vector2& o) const {
        // Relative above 1 and absolute below: at x = 1000 the allowed gap is 0.01, at x = 0.5 it
        // is 0.00001.
        return std::abs(x - o.x) < 1e-5f * std::fmax(1.0f, std::abs(x)) &&
               std::abs(y - o.y) < 1e-5f * std::fmax(1.0f, std::abs(y));
    }

    Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    Vector2 operator*(const Vector2& o) const { return Vector2(x * o.x, y * o.y); }
    Vector2 operator/(const Vector2& o) const { return Vector2(x / o.x, y / o.y); }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    Vector2 operator/(float s) const { return Vector2(x / s, y / s); }
    Vector2 operator-() const { return Vector2(-x, -y); }
    Vector2& operator+=(const Vector2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vector2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(float s) {
        x /= s;
        y /= s;
        return *this;
    }
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }
};

inline Vector2 operator*(float s, const Vector2& v) {
    return v * s;
}
