#pragma once

#include "engine/core/color.h"
#include "game/actors/projectile.h"

// A violet bolt of shadow. Nothing in the game throws one; replication can still make it by its path.
class ShadowBolt : public Projectile {
    QCLASS(ShadowBolt, Projectile)
public:
    static constexpr const char* SCRIPT = "scripts/actors/shadow_bolt";
    static constexpr Color COLOR{0.62f, 0.36f, 1.0f, 1.0f};

    ShadowBolt();

    void _ready() override;
    void _draw() override;

protected:
    void _landed(NightmareSpider* creature) override;
};
