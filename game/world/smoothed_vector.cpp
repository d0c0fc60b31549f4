#include "game/world/smoothed_vector.h"

#include <algorithm>

Vector2 SmoothedVector::step(Vector2 target, double smooth_time, double delta) {
    // A spring of angular frequency 2 / smooth_time. The exact decay over a step is e^-x; the rational
    // form below stays close to it for the frame lengths the game sees and costs no exponential.
    const double omega = 2.0 / std::max(smooth_time, 0.0001);
    const double x = omega * delta;
    const double k = 1.0 / (1.0 + x + 0.48 * x * x + 0.235 * x * x * x);
    const double cx = static_cast<double>(value.x) - target.x;
    const double cy = static_cast<double>(value.y) - target.y;
    const double tx = (velocity.x + omega * cx) * delta;
    const double ty = (velocity.y + omega * cy) * delta;
    velocity = Vector2(static_cast<float>((velocity.x - omega * tx) * k),
                       static_cast<float>((velocity.y - omega * ty) * k));
    value =
        Vector2(static_cast<float>(target.x + (cx + tx) * k), static_cast<float>(target.y + (cy + ty) * k));
    return value;
}
