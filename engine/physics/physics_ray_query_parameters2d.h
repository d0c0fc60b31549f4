#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"

// A reusable ray query: made once by its owner, its ends moved before each cast.
struct PhysicsRayQueryParameters2D {
    Vector2 from;
    Vector2 to;
    uint32_t collision_mask = 0xFFFFFFFFu;
    // Instance ids of collision objects the ray passes through.
    std::vector<ObjectID> exclude;
    bool collide_with_bodies = true;
    bool collide_with_areas = false;
};
