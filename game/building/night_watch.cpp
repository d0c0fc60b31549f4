#include "game/building/night_watch.h"

#include "engine/physics/circle_shape2d.h"

QCLASS_IMPL(NightWatch)

NightWatch::NightWatch() {
    max_health = MAX_HEALTH;
}

Shape2DRef NightWatch::footprint() const {
    return std::make_shared<CircleShape2D>(static_cast<float>(FOOTPRINT_RADIUS));
}

void NightWatch::_build_body() {
    // Creatures walk over it: only placement tests see its layer.
    _add_body_shape(LAYER_TRAPS, footprint());
}
