#pragma once

#include "engine/core/object.h"

class CollisionObject2D;

// One contact of a body's move: whom it met, the surface's normal there, the point of touch, how far the
// body got and the part of the motion left over. A plain record, so one can be reused by every trial
// move without allocating.
class KinematicCollision2D {
public:
    Vector2 get_position() const { return position; }
    Vector2 get_normal() const { return normal; }
    Vector2 get_travel() const { return travel; }
    Vector2 get_remainder() const { return remainder; }
    float get_depth() const { return depth; }
    // Null once the collider is gone.
    CollisionObject2D* get_collider() const;
    ObjectID get_collider_id() const { return collider_id; }
    int get_collider_shape_index() const { return collider_shape; }
    // Angle between the normal and `up`, for telling floors from walls.
    float get_angle(Vector2 up = Vector2(0.0f, -1.0f)) const;

    Vector2 position;
    Vector2 normal;
    Vector2 travel;
    Vector2 remainder;
    // How deep the body stood in the collider before it was pushed out (0 for a contact made by moving).
    float depth = 0.0f;
    ObjectID collider_id = 0;
    int collider_shape = 0;
};
