#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

// A reusable point query: which shapes hold the point.
struct PhysicsPointQueryParameters2D {
    Vector2 position;
    uint32_t collision_mask = 0xFFFFFFFFu;
    std::vector<ObjectID> exclude;
    bool collide_with_bodies = true;
    bool collide_with_areas = false;
};
