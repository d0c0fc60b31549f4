#include "game/building/spike_trap.h"

#include "engine/physics/circle_shape2d.h"

QCLASS_IMPL(SpikeTrap)

SpikeTrap::SpikeTrap() {
    max_health = MAX_HEALTH;
}

Shape2DRef SpikeTrap::footprint() const {
    return std::make_shared<CircleShape2D>(static_cast<float>(FOOTPRINT_RADIUS));
}

void SpikeTrap::_build_body() {
    // Creatures walk over it: only placement tests see its layer.
    _add_body_shape(LAYER_TRAPS, footprint());
}
