/*
 * Holds a box's full width and height and passes it to the solver as a convex core, built from the
 * current size on each call.
 */
#pragma once

#include "engine/physics/shape2d.h"

// A box centred on its own origin.
class RectangleShape2D : public Shape2D {
    QCLASS(RectangleShape2D, Shape2D)
public:
    RectangleShape2D() = default;
    explicit RectangleShape2D(Vector2 size) : _size(size) {}

    Vector2 get_size() const { return _size; }
    void set_size(Vector2 size);

    ConvexCore2D get_core() const override;

    static void _bind(ClassInfo& info);

private:
    Vector2 _size{20.0f, 20.0f};
};
