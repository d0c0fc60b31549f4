/*
 * Turns two parallel lists of blade samples into a strip of coloured triangles. show_arc, clear
 * and the setters only store values and ask for a redraw; _draw works out all the geometry from
 * what is stored.
 */
#include "game/actors/weapon_trail.h"

#include <algorithm>
#include <cmath>

#include "game/fx/combat_fx.h"

QCLASS_IMPL(WeaponTrail)

void WeaponTrail::_bind(ClassInfo& info) {
    info.property("strength", &WeaponTrail::get_strength, &WeaponTrail::set_strength);
    info.property("color", &WeaponTrail::get_color, &WeaponTrail::set_color);
}

WeaponTrail::WeaponTrail() {
    // A streak of light: it adds to what lies beneath and stays bright at night.
    set_material(CombatFx::additive());
}

void WeaponTrail::set_strength(double strength) {
    // A NaN or infinite strength keeps the previous value.
    _strength = std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : _strength;
    queue_redraw();
}

void WeaponTrail::set_color(Color color) {
    _color = color;
    queue_redraw();
}

void WeaponTrail::show_arc(std::vector<Vector2> heel, std::vector<Vector2> edge, double fade) {
    _heel = std::move(heel);
    _edge = std::move(edge);
    _fade = fade;
    queue_redraw();
}

void WeaponTrail::clear() {
    if (_heel.empty() && _edge.empty()) return;
    _heel.clear();
    _edge.clear();
    queue_redraw();
}

void WeaponTrail::_draw() {
    size_t n = std::min(_heel.size(), _edge.size());
    // Two samples make the first segment, and fewer would leave `last` unusable as a divisor. The
    // negated test also stops a NaN fade.
    if (n < 2 || !(_fade > 0.0)) return;
    Color clear_tint = _color;
    clear_tint.a = 0.0f;
    auto tint = [&](double a) {
        Color c = _color;
        c.a = static_cast<float>(a);
        return c;
    };
    double last = static_cast<double>(n - 1);
    double a0 = 0.0;
    Vector2 inner0 = _edge[0] + (_heel[0] - _edge[0]) * static_cast<float>(INNER_SHARE);
    for (size_t i = 0; i + 1 < n; ++i) {
        // With five samples `last` is 4, so the third sample sits at 2/4 and gets 0.5^1.2, about
        // 0.435, times fade and strength.
        double a1 = std::pow(static_cast<double>(i + 1) / last, RAMP_POWER) * _fade * _strength;
        Vector2 inner1 = _edge[i + 1] + (_heel[i + 1] - _edge[i + 1]) * static_cast<float>(INNER_SHARE);
        draw_primitive({_edge[i], _edge[i + 1], inner1}, {tint(a0), tint(a1), clear_tint});
        draw_primitive({_edge[i], inner1, inner0}, {tint(a0), clear_tint, clear_tint});
        a0 = a1;
        inner0 = inner1;
    }
}
