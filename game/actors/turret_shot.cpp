/*
 * Gives a small projectile its flight numbers, draws it as a streak trailing behind its origin,
 * and throws sparks back along its path when it lands.
 */
#include "game/actors/turret_shot.h"

#include "game/fx/combat_fx.h"

QCLASS_IMPL(TurretShot)

TurretShot::TurretShot() {
    _damage = 18;
    _remaining = 240.0;
    _speed = 600.0;
    radius = 2.5;
}

void TurretShot::_ready() {
    // Unshaded, so the night does not darken the streak.
    set_material(CombatFx::unshaded());
    Projectile::_ready();
}

void TurretShot::_landed(NightmareSpider*) {
    CombatFx::sparks(get_parent(), get_global_position(), 2.0, -_direction);
}

void TurretShot::_draw() {
    draw_line(Vector2(-14.0f, 0.0f), Vector2(), Color(1.0f, 0.65f, 0.25f, 0.45f), 4.0f, true);
    draw_line(Vector2(-8.0f, 0.0f), Vector2(), Color::hex_rgb(0xffe2a0), 2.0f, true);
    draw_circle(Vector2(), 2.5f, Color::hex_rgb(0xfff3d3), true, -1.0f, true);
}
