#pragma once

#include <cstdint>

#include "engine/core/object.h"

class CollisionObject2D;

// What a ray query met first.
struct PhysicsRayResult2D {
    Vector2 position;
    Vector2 normal;
    CollisionObject2D* collider = nullptr;
    ObjectID collider_id = 0;
    int shape = 0;
};

// One shape that an overlap or point query found.
struct PhysicsShapeResult2D {
    CollisionObject2D* collider = nullptr;
    ObjectID collider_id = 0;
    int shape = 0;
};

// How far a sweep can go: `safe` is the largest share of the motion that stays clear, `unsafe` the
// share at which it first touches; both are 1 when nothing is in the way.
struct PhysicsMotionFractions2D {
    float safe = 1.0f;
    float unsafe = 1.0f;
};
