#pragma once

#include <cmath>
#include <cstdint>

namespace Math {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 6.28318530717958647692;
inline constexpr double CMP_EPSILON = 0.00001;

// Whole numbers from real arithmetic round half away from zero.
inline int64_t round_half_away(double x) {
    return static_cast<int64_t>(std::round(x));
}

inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// 0 at or below a, 1 at or above b, t*t*(3-2t) between.
inline double smoothstep(double a, double b, double x) {
    if (x <= a) return 0.0;
    if (x >= b) return 1.0;
    double t = (x - a) / (b - a);
    return t * t * (3.0 - 2.0 * t);
}

// Wraps an angle into -PI..PI.
inline double wrap_angle(double a) {
    if (!std::isfinite(a)) return a;
    double r = std::fmod(a + PI, TAU);
    if (r < 0) r += TAU;
    return r - PI;
}

inline double move_toward(double from, double to, double delta) {
    if (std::abs(to - from) <= delta) return to;
    return from + (to > from ? delta : -delta);
}

inline double clamp(double x, double lo, double hi) {
    return x < lo ? lo : (x > hi ? hi : x);
}

inline bool is_equal_approx(double a, double b) {
    if (a == b) return true;
    double tolerance = CMP_EPSILON * std::abs(a);
    if (tolerance < CMP_EPSILON) tolerance = CMP_EPSILON;
    return std::abs(a - b) < tolerance;
}

inline double deg_to_rad(double d) {
    return d * PI / 180.0;
}
inline double rad_to_deg(double r) {
    return r * 180.0 / PI;
}

inline double lerp_angle(double from, double to, double t) {
    double diff = std::fmod(to - from, TAU);
    double distance = std::fmod(2.0 * diff, TAU) - diff;
    return from + distance * t;
}

// Linear factor to decibels, with a floor so that silence is a finite level.
inline double linear_to_db(double v) {
    return 20.0 * std::log10(v > 0.0001 ? v : 0.0001);
}
inline double db_to_linear(double db) {
    return std::pow(10.0, db / 20.0);
}

}  // namespace Math
