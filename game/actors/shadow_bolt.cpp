/*
 * Gives one projectile kind its launch numbers, its look and its dust and sound on impact; flight
 * and hits are left to Projectile.
 */
#include "game/actors/shadow_bolt.h"

#include "engine/core/rect2.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(ShadowBolt)

ShadowBolt::ShadowBolt() {
    // Set on construction, so a thrower can still change them; at 560 a second, a range of 430
    // lasts about 0.77 seconds.
    _damage = 30;
    _remaining = 430.0;
    _speed = 560.0;
    radius = 8.0;
}

void ShadowBolt::_ready() {
    set_material(CombatFx::unshaded());
    Projectile::_ready();
}

void ShadowBolt::_landed(NightmareSpider*) {
    // The effects are given the parent, since the bolt itself is freed right after this hook.
    Node* host = get_parent();
    const Vector2 at = get_global_position();
    CombatFx::dust(host, at, Rect2(-10.0f, -10.0f, 20.0f, 14.0f), 8, Color(0.4f, 0.2f, 0.6f));
    Sfx::play(StringName("spider_hiss"), host, at, -10.0, 1.8);
}

void ShadowBolt::_draw() {
    draw_line(Vector2(-22.0f, 0.0f), Vector2(), Color(COLOR.r, COLOR.g, COLOR.b, 0.35f), 7.0f, true);
    draw_line(Vector2(-12.0f, 0.0f), Vector2(), Color(COLOR.r, COLOR.g, COLOR.b, 0.7f), 4.0f, true);
    draw_circle(Vector2(), 6.0f, Color(0.2f, 0.05f, 0.35f), true, -1.0f, true);
    draw_circle(Vector2(), 4.0f, COLOR, true, -1.0f, true);
    draw_circle(Vector2(1.0f, -1.0f), 1.6f, Color(0.92f, 0.85f, 1.0f), true, -1.0f, true);
}
