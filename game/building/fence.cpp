#include "game/building/fence.h"

#include "engine/physics/rectangle_shape2d.h"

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
