/*
 * Stores a capsule's two sizes and turns them into the segment-plus-radius core that collision
 * tests work on; the setters clamp to 0 or more, then announce the change.
 */
#include "engine/physics/capsule_shape2d.h"

#include <algorithm>

QCLASS_IMPL(CapsuleShape2D)

void CapsuleShape2D::_bind(ClassInfo& info) {
    info.property("radius", &CapsuleShape2D::get_radius, &CapsuleShape2D::set_radius);
    info.property("height", &CapsuleShape2D::get_height, &CapsuleShape2D::set_height);
}

void CapsuleShape2D::set_radius(float radius) {
    _radius = std::max(0.0f, radius);
    changed.emit();
}

void CapsuleShape2D::set_height(float height) {
    _height = std::max(0.0f, height);
    changed.emit();
}

ConvexCore2D CapsuleShape2D::get_core() const {
    ConvexCore2D c;
    c.radius = _radius;
    // Radius 10 and height 30 give half 5: a 10 long segment plus two caps of 10.
    float half = _height * 0.5f - _radius;
    if (half <= 0.0f) {
        c.count = 1;
        return c;
    }
    c.count = 2;
    c.points[0] = Vector2(0.0f, -half);
    c.points[1] = Vector2(0.0f, half);
    return c;
}
