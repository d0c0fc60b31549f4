/*
 * Looks up the collider by id and measures the normal's angle in radians.
 */
#include "engine/physics/kinematic_collision2d.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collision_object2d.h"

CollisionObject2D* KinematicCollision2D::get_collider() const {
    return collider_id ? dynamic_cast<CollisionObject2D*>(ObjectDB::get(collider_id)) : nullptr;
}

float KinematicCollision2D::get_angle(Vector2 up) const {
    // Rounding can take the dot product past 1, where acos gives NaN.
    return std::acos(std::clamp(normal.dot(up), -1.0f, 1.0f));
}
