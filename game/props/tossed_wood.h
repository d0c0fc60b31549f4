#pragma once

#include "engine/scene/sprite2d.h"

// A piece of wood flying from a player into the campfire: hidden until it leaves, then along the straight
// line lifted into an arc, spinning and shrinking, and gone when it lands. Pure presentation; set its
// fields before adding it.
class TossedWood : public Sprite2D {
    QCLASS(TossedWood, Sprite2D)
public:
    static constexpr double LIFT = 42.0;  // pixels the arc rises at its middle
    static constexpr double START_SCALE = 0.2;
    static constexpr double END_SCALE = 0.13;
    static constexpr double MAX_SPIN = 9.0;  // radians either way over the whole flight

    // In the parent's coordinates.
    Vector2 from;
    Vector2 to;
    double delay = 0.0;    // seconds before it leaves
    double flight = 0.28;  // seconds in the air
    double spin = 0.0;     // radians turned by landing; drawn at random when it enters
    double progress() const { return _progress; }

    void _ready() override;
    void _process(double delta) override;

private:
    void _place();

    double _waited = 0.0;
    double _progress = 0.0;
};
