/*
 * Tunes a Projectile into a broad, piercing arc of light and draws it anew on each frame from its
 * age. Creatures met are thrown and dazed one by one, while the end of the flight adds only a
 * larger ring.
 */
#include "game/actors/holy_wave.h"

#include <cmath>
#include <vector>

#include "game/actors/nightmare_spider.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(HolyWave)

namespace {

constexpr int ARC_POINTS = 13;
constexpr Color CORE = Color::hex_rgb(0xfffbe8);

Color faded(Color c, float alpha) {
    return Color(c.r, c.g, c.b, alpha);
}

}  // namespace

HolyWave::HolyWave() {
    _damage = 10;
    _remaining = 380.0;
    _speed = 560.0;
    radius = 26.0;
    pierce = 64;
}

void HolyWave::_ready() {
    set_material(CombatFx::additive());
    Projectile::_ready();
}

void HolyWave::_process(double delta) {
    // Never called on a guest's copy, which replication alone places and draws.
    _age += delta;
    queue_redraw();
}

void HolyWave::_struck(NightmareSpider* creature) {
    creature->throw_back(_direction * static_cast<float>(THROW));
    creature->daunt(DAZE);
    CombatFx::pulse(get_parent(), creature->get_global_position(), 22.0, WAVE_COLOR);
}

void HolyWave::_landed(NightmareSpider*) {
    CombatFx::pulse(get_parent(), get_global_position(), 40.0, WAVE_COLOR);
}

void HolyWave::_draw() {
    // Swings between 0.92 and 1.08, nearly five times a second.
    const double swell = 1.0 + 0.08 * std::sin(_age * 30.0);
    std::vector<Vector2> arc(ARC_POINTS);
    for (int i = 0; i < ARC_POINTS; ++i) {
        // Angles run evenly over 2.1 radians: i = 6 gives 0, the foremost point at x = 0, and the
        // tips sit about 7 px behind it.
        const double a = -1.05 + 2.1 * i / (ARC_POINTS - 1);
        arc[i] = Vector2(static_cast<float>(14.0 * std::cos(a) - 14.0), static_cast<float>(SPAN * std::sin(a) * swell));
    }
    draw_polyline(arc, faded(WAVE_COLOR, 0.25f), 16.0f, true);
    draw_polyline(arc, faded(WAVE_COLOR, 0.6f), 8.0f, true);
    draw_polyline(arc, CORE, 3.0f, true);
    std::vector<Vector2> trail(ARC_POINTS);
    // Each echo is shorter, fainter and further back: k = 0 lies 10 px behind at 0.85 height, k =
    // 2 lies 28 px behind at 0.45.
    for (int k = 0; k < 3; ++k) {
        const float squeeze = 0.85f - 0.2f * k;
        const float back = -(10.0f + 9.0f * k);
        for (int i = 0; i < ARC_POINTS; ++i) trail[i] = Vector2(arc[i].x + back, arc[i].y * squeeze);
        draw_polyline(trail, faded(WAVE_COLOR, 0.28f - 0.08f * k), 3.0f, true);
    }
}
