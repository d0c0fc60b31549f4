#include "game/building/fence.h"

#include <algorithm>

#include "engine/physics/rectangle_shape2d.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(Fence)

Fence::Fence() {
    max_health = MAX_HEALTH;
}

Vector2 Fence::half_span() const {
    // A facing written by name may be anything; the spans repeat every four facings.
    const int64_t n = static_cast<int64_t>(HALF_SPANS.size());
    return HALF_SPANS[static_cast<size_t>(((facing % n) + n) % n)];
}

Shape2DRef Fence::footprint() const {
    const float length = 2.0f * half_span().length() - FOOTPRINT_SHORTENING;
    return std::make_shared<RectangleShape2D>(Vector2(length, BODY_THICKNESS));
}

double Fence::footprint_rotation() const {
    return static_cast<double>(half_span().angle());
}

void Fence::_build_body() {
    const float length = 2.0f * half_span().length() - BODY_SHORTENING;
    _add_body_shape(LAYER_STRUCTURES, std::make_shared<RectangleShape2D>(Vector2(length, BODY_THICKNESS)),
                    footprint_rotation());
}

double Fence::pick_distance(Vector2 point) const {
    const Vector2 p = point - get_global_position() + Vector2(0.0f, PICK_LIFT);
    const Vector2 half = half_span();
    const Vector2 from = -half;
    const Vector2 span = half * 2.0f;
    const float length_squared = span.length_squared();
    const float t =
        length_squared > 0.0f ? std::clamp((p - from).dot(span) / length_squared, 0.0f, 1.0f) : 0.0f;
    return static_cast<double>(p.distance_to(from + span * t));
}

void Fence::_scatter(Vector2 direction) {
    Structure::_scatter(direction);
    // A fence leaves only by dismantling, so with no push the chips fly straight up.
    const Vector2 way = (direction + Vector2(0.0f, -0.8f)).normalized();
    CombatFx::wood_chips(_effects_host(), get_position(), 18.0, way, 18);
}
