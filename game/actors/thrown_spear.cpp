/*
 * Gives the spear its flight numbers, draws it pointing along local +x, and throws wood chips back
 * against the direction of flight when it lands.
 */
#include "game/actors/thrown_spear.h"

#include "game/fx/combat_fx.h"

QCLASS_IMPL(ThrownSpear)

ThrownSpear::ThrownSpear() {
    _damage = 40;
    _remaining = 340.0;
    _speed = 540.0;
    radius = 9.0;
}

void ThrownSpear::_landed(NightmareSpider*) {
    CombatFx::wood_chips(get_parent(), get_global_position(), 5.0, -_direction, 4);
}

void ThrownSpear::_draw() {
    draw_line(Vector2(-24.0f, 0.0f), Vector2(7.0f, 0.0f), Color::hex_rgb(0xbca075), 3.0f, true);
    draw_colored_polygon({{14.0f, 0.0f}, {3.0f, -4.0f}, {5.0f, 0.0f}, {3.0f, 4.0f}}, Color::hex_rgb(0xe5dfc9));
}
