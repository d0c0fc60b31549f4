#pragma once

#include "engine/physics/collision_object2d.h"

// A body that stays where it is put: trees, rocks, fences. Moving it by hand is allowed; it does not
// push anything.
class StaticBody2D : public CollisionObject2D {
    QCLASS(StaticBody2D, CollisionObject2D)
public:
    StaticBody2D() : CollisionObject2D(KIND_STATIC_BODY) {}
};
