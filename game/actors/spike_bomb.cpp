#include "game/actors/spike_bomb.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/rect2.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/services/groups.h"

QCLASS_IMPL(SpikeBomb)

namespace {

// Nothing is thrown harder than any blow could strike.
constexpr int64_t MOST_DAMAGE = 1000000;
constexpr Vector2 DOWN{0.0f, 1.0f};
constexpr int SPARK_BURSTS = 6;
constexpr int SPIKES = 8;
// A remainder left only by summing the ticks does not hold the burst back a tick.
constexpr double ROUNDING = 1e-9;
const Rect2 BURST_DUST(-51.0f, -14.0f, 102.0f, 22.0f);
constexpr Color DUST_TINT{0.5f, 0.48f, 0.46f};
constexpr Color RING{1.0f, 0.6f, 0.3f};
constexpr Color SPIKE = Color::hex_rgb(0x9aa0a6);
constexpr Color BODY = Color::hex_rgb(0x3a3f45);

}  // namespace

void SpikeBomb::_bind(ClassInfo& info) {
    info.property("target", &SpikeBomb::get_target, &SpikeBomb::set_target);
    info.property("damage", &SpikeBomb::get_damage, &SpikeBomb::set_damage);
    info.property("elapsed", &SpikeBomb::get_elapsed, &SpikeBomb::set_elapsed);
}

SpikeBomb::SpikeBomb() {
    set_z_index(Z_INDEX);
}

void SpikeBomb::set_target(Vector2 value) {
    if (value.is_finite()) _target = value;
}

void SpikeBomb::set_damage(int64_t value) {
    if (value >= 0 && value <= MOST_DAMAGE) _damage = value;
}

void SpikeBomb::set_elapsed(double value) {
    if (!std::isfinite(value) || value < 0.0) return;
    _elapsed = value;
    queue_redraw();
}

void SpikeBomb::_ready() {
    _origin = get_position();
    // A guest's copy neither glides nor bursts: replication places it and brings its time.
    if (!Session::runs_rules(this)) set_physics_process(false);
    queue_redraw();
}

void SpikeBomb::_physics_process(double delta) {
    if (_burst_done || is_queued_for_deletion()) return;
    _elapsed += delta;
    const float f = static_cast<float>(std::min(_elapsed / FLIGHT, 1.0));
    // A straight glide along the ground; the lob's height is only drawn.
    set_position(_origin + (_target - _origin) * f);
    queue_redraw();
    if (_elapsed >= FLIGHT + FUSE - ROUNDING) _burst();
}

void SpikeBomb::_burst() {
    _burst_done = true;
    const Vector2 here = get_global_position();
    Player* thrower = credit.get();
    if (SceneTree* tree = get_tree()) {
        for (Node* member : tree->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
            auto* creature = dynamic_cast<NightmareSpider*>(member);
            if (!creature || creature->dead) continue;
            const Vector2 offset = creature->get_global_position() - here;
            if (offset.length() > RADIUS) continue;
            // One standing on the bomb is driven into the ground.
            creature->receive_hazard(_damage, offset.is_zero_approx() ? DOWN : offset.normalized(), thrower);
        }
    }
    Node* host = get_parent();
    for (int k = 0; k < SPARK_BURSTS; ++k)
        CombatFx::sparks(host, here, 4.0, Vector2::from_angle(k * Math::TAU / SPARK_BURSTS));
    CombatFx::dust(host, here, BURST_DUST, 16, DUST_TINT);
    CombatFx::pulse(host, here, RADIUS, RING);
    Sfx::play(StringName("trap_snap"), host, here, 0.0, 0.8);
    Sfx::play(StringName("rock_break"), host, here, -6.0, 1.3);
    queue_free();
}

void SpikeBomb::_draw() {
    const double f = std::min(_elapsed / FLIGHT, 1.0);
    const double lift = std::sin(Math::PI * f) * ARC;
    draw_circle(Vector2(), static_cast<float>(7.0 * (1.0 - 0.4 * lift / ARC)),
                Color(0.0f, 0.0f, 0.0f, 0.35f));
    const Vector2 centre(0.0f, static_cast<float>(-6.0 - lift));
    // The spikes turn as it flies and while it ticks.
    for (int i = 0; i < SPIKES; ++i) {
        const Vector2 u = Vector2::from_angle(i * Math::TAU / SPIKES + _elapsed * 6.0);
        draw_line(centre + u * 5.0f, centre + u * 10.0f, SPIKE, 2.0f);
    }
    draw_circle(centre, 6.5f, BODY);
    if (_elapsed > FLIGHT) {
        // The warning light blinks faster as the fuse burns down.
        const double blink = 0.5 + 0.5 * std::sin(_elapsed * (18.0 + 28.0 * (_elapsed - FLIGHT) / FUSE));
        draw_circle(centre + Vector2(0.0f, -2.0f), 2.5f,
                    Color(1.0f, 0.25f, 0.15f, static_cast<float>(0.4 + 0.6 * blink)));
    }
}
