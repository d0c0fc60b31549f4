#include "engine/physics/rectangle_shape2d.h"

#include <algorithm>

QCLASS_IMPL(RectangleShape2D)

void RectangleShape2D::_bind(ClassInfo& info) {
    info.property("size", &RectangleShape2D::get_size, &RectangleShape2D::set_size);
}

void RectangleShape2D::set_size(Vector2 size) {
    _size = Vector2(std::max(0.0f, size.x), std::max(0.0f, size.y));
    changed.emit();
}

ConvexCore2D RectangleShape2D::get_core() const {
    ConvexCore2D c;
    Vector2 h = _size * 0.5f;
    c.radius = 0.0f;
    // A flat box is a segment (or a point), which the solver handles without a zero-length side.
    if (h.x == 0.0f || h.y == 0.0f) {
        c.count = h.x == 0.0f && h.y == 0.0f ? 1 : 2;
        c.points[0] = -h;
        c.points[1] = h;
        return c;
    }
    c.count = 4;
    c.points[0] = Vector2(-h.x, -h.y);
    c.points[1] = Vector2(h.x, -h.y);
    c.points[2] = Vector2(h.x, h.y);
    c.points[3] = Vector2(-h.x, h.y);
    return c;
}
