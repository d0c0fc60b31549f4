#pragma once

#include "engine/core/color.h"
#include "game/actors/projectile.h"

// The cleric's Holy Fire: a burning bolt that bursts in sparks and a ring where it stops.
class HolyFireBolt : public Projectile {
    QCLASS(HolyFireBolt, Projectile)
public:
    static constexpr const char* SCRIPT = "scripts/actors/holy_fire";
    static constexpr Color FIRE_COLOR = Color::hex_rgb(0xffd16b);

    HolyFireBolt();

    void _ready() override;
    void _draw() override;

protected:
    void _landed(NightmareSpider* creature) override;
};
