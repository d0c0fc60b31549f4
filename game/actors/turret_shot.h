#pragma once

#include "game/actors/projectile.h"

// A turret's shot, from the engineer's volleys and from the placed turret: a small hot streak.
class TurretShot : public Projectile {
    QCLASS(TurretShot, Projectile)
public:
    static constexpr const char* SCRIPT = "scripts/actors/turret_shot";

    TurretShot();

    void _ready() override;
    void _draw() override;

protected:
    void _landed(NightmareSpider* creature) override;
};
