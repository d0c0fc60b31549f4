#pragma once

#include "game/actors/projectile.h"

// A thrown spear, lit like the arrow. Nothing in the game throws one; replication can still make it by
// its path.
class ThrownSpear : public Projectile {
    QCLASS(ThrownSpear, Projectile)
public:
    static constexpr const char* SCRIPT = "scripts/actors/thrown_spear";

    ThrownSpear();

    void _draw() override;

protected:
    void _landed(NightmareSpider* creature) override;
};
