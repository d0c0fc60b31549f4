#pragma once

#include "game/actors/projectile.h"

// The ranger's arrow: from the bow's shot (which gathers) and from Piercing Arrow. Its thrower gives its
// damage and pierce; its speed, range and radius are its own, set as it enters the world. It is lit by
// the scene's lights and drawn at a bow's height above the point it flies along.
class RangerArrow : public Projectile {
    QCLASS(RangerArrow, Projectile)
public:
    static constexpr const char* SCRIPT = "scripts/actors/arrow";
    static constexpr double SPEED = 760.0;
    static constexpr double RANGE = 520.0;
    static constexpr double RADIUS = 4.0;
    // How far above its flight point it is drawn, straight up on screen whatever way it flies.
    static constexpr float HEIGHT = 42.0f;

    void _ready() override;
    void _draw() override;
};
