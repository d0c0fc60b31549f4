#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform2d.h"
#include "engine/physics/shape2d.h"

// A reusable shape query for overlap tests and sweeps: made once with its shape and mask, moved by
// setting `transform` (and `motion` for a sweep) before each use.
struct PhysicsShapeQueryParameters2D {
    Shape2DRef shape;
    Transform2D transform;
    // Sweep of cast_motion; overlap tests ignore it.
    Vector2 motion;
    // Grows the shape by this many pixels.
    float margin = 0.0f;
    uint32_t collision_mask = 0xFFFFFFFFu;
    std::vector<ObjectID> exclude;
    bool collide_with_bodies = true;
    bool collide_with_areas = false;
};
