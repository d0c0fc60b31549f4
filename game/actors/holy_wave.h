#pragma once

#include "engine/core/color.h"
#include "game/actors/projectile.h"

// The cleric's Holy Wave: a wide arc of light that passes through many creatures, hurling each one back
// and dazing it, and that swells as it flies.
class HolyWave : public Projectile {
    QCLASS(HolyWave, Projectile)
public:
    static constexpr const char* SCRIPT = "scripts/actors/holy_wave";
    static constexpr Color WAVE_COLOR = Color::hex_rgb(0xffe7a3);
    // The push (px/s along the flight) and the daze of each creature met.
    static constexpr double THROW = 900.0;
    static constexpr double DAZE = 0.8;
    // Half the arc's height.
    static constexpr double SPAN = 34.0;

    HolyWave();

    double get_age() const { return _age; }

    void _ready() override;
    void _process(double delta) override;
    void _draw() override;

protected:
    void _struck(NightmareSpider* creature) override;
    void _landed(NightmareSpider* creature) override;

private:
    double _age = 0.0;
};
