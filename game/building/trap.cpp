#include "game/building/trap.h"

#include "engine/physics/circle_shape2d.h"

QCLASS_IMPL(Trap)

Trap::Trap() {
    max_health = MAX_HEALTH;
}

Shape2DRef Trap::footprint() const {
    return std::make_shared<CircleShape2D>(static_cast<float>(FOOTPRINT_RADIUS));
}

void Trap::_build_body() {
    // Creatures walk over it: only placement tests see its layer.
    _add_body_shape(LAYER_TRAPS, footprint());
}
