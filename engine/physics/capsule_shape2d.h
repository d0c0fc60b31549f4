#pragma once

#include "engine/physics/shape2d.h"

// A capsule standing along its own y axis; `height` is the whole length, caps included.
class CapsuleShape2D : public Shape2D {
    QCLASS(CapsuleShape2D, Shape2D)
public:
    CapsuleShape2D() = default;
    CapsuleShape2D(float radius, float height) : _radius(radius), _height(height) {}

    float get_radius() const { return _radius; }
    void set_radius(float radius);
    float get_height() const { return _height; }
    void set_height(float height);

    // A height below twice the radius leaves a circle.
    ConvexCore2D get_core() const override;

    static void _bind(ClassInfo& info);

private:
    float _radius = 10.0f;
    float _height = 30.0f;
};
