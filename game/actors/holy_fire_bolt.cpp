/*
 * Sets the bolt's numbers, leaves its flight to Projectile, and adds an unshaded look and a burst
 * of sparks and light where it stops.
 */
#include "game/actors/holy_fire_bolt.h"

#include "game/fx/combat_fx.h"

QCLASS_IMPL(HolyFireBolt)

HolyFireBolt::HolyFireBolt() {
    _damage = 30;
    _remaining = 440.0;
    _speed = 610.0;
    radius = 8.0;
}

void HolyFireBolt::_ready() {
    set_material(CombatFx::unshaded());
    Projectile::_ready();
}

// Negating the flight direction throws the sparks back the way the bolt came.
void HolyFireBolt::_landed(NightmareSpider*) {
    Node* host = get_parent();
    const Vector2 at = get_global_position();
    CombatFx::sparks(host, at, 4.0, -_direction);
    CombatFx::pulse(host, at, 26.0, Color::hex_rgb(0xffad4d));
}

// Drawn for flight along local +x, faintest and widest layer first.
void HolyFireBolt::_draw() {
    draw_line(Vector2(-22.0f, 0.0f), Vector2(), Color(FIRE_COLOR.r, FIRE_COLOR.g, FIRE_COLOR.b, 0.3f), 9.0f, true);
    draw_line(Vector2(-16.0f, 0.0f), Vector2(), Color::hex_rgb(0xff8c35), 5.0f, true);
    draw_circle(Vector2(), 6.5f, FIRE_COLOR, true, -1.0f, true);
    draw_circle(Vector2(1.0f, -1.0f), 2.7f, Color::hex_rgb(0xfff8d8), true, -1.0f, true);
}
