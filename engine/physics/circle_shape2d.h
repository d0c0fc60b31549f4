/*
 * Declares a circle centred on its own origin, whose radius setter emits the shape's change signal
 * so that listeners can rebuild.
 */
#pragma once

#include "engine/physics/shape2d.h"

class CircleShape2D : public Shape2D {
    QCLASS(CircleShape2D, Shape2D)
public:
    CircleShape2D() = default;
    explicit CircleShape2D(float radius) : _radius(radius) {}

    float get_radius() const { return _radius; }
    void set_radius(float radius);

    ConvexCore2D get_core() const override;

    static void _bind(ClassInfo& info);

private:
    float _radius = 10.0f;
};
