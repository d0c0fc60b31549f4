/*
 * Describes a circle as one core point at the shape's own origin, grown by the radius.
 */
#include "engine/physics/circle_shape2d.h"

#include <algorithm>

QCLASS_IMPL(CircleShape2D)

void CircleShape2D::_bind(ClassInfo& info) {
    info.property("radius", &CircleShape2D::get_radius, &CircleShape2D::set_radius);
}

void CircleShape2D::set_radius(float radius) {
    // A negative radius becomes 0.
    _radius = std::max(0.0f, radius);
    changed.emit();
}

ConvexCore2D CircleShape2D::get_core() const {
    ConvexCore2D c;
    c.count = 1;
    c.radius = _radius;
    return c;
}
