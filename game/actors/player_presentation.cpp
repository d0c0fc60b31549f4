// What the player shows of its state: the figure's pose and hop, the ground shadow, the aura of its buffs
// and the aim arrow. Everything here follows the tick; nothing here changes a rule.

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/lantern.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/fx/combat_fx.h"

namespace {

const StringName JUMP_ACTION("jump");

}  // namespace

void Player::_build_presentation() {
    if (!_aim_arrow) {
        _aim_arrow = new Polygon2D();
        _aim_arrow->set_name("AimArrow");
        _aim_arrow->set_polygon(aim_polygon(AIM_ARROW_LENGTH));
        // Unshaded, so the arrow stays bright at night.
        _aim_arrow->set_material(CombatFx::unshaded());
        _aim_arrow->set_z_index(20);
        _aim_arrow->set_visible(false);
        add_child(_aim_arrow);
    }
    if (!_aura) {
        _aura = new Sprite2D();
        _aura->set_name("Aura");
        _aura->set_texture(CombatFx::soft_dot());
        _aura->set_material(CombatFx::additive());
        _aura->set_scale(Vector2(1.1f, 0.5f));
        _aura->set_visible(false);
        add_child(_aura);
        // First among the children, so the glow lies beneath the figure.
        move_child(_aura, 0);
    }
    _shadow = get_node_as<Sprite2D>("Shadow");
}

void Player::_present_figure(bool attacking, double delta) {
    const Vector2 intent = attacking ? weapon->get_direction() : move_input;
    if (animation) {
        animation->set_combat_pose(attacking);
        if (attacking) animation->face(intent);
    }
    _body_pose(attacking);
    if (!animation) return;
    animation->set_airborne(jump_remaining > 0.0);
    animation->advance(travel_velocity, intent, delta);
}

void Player::_body_pose(bool attacking) {
    PlayerWeapon::BodyPose pose;
    if (attacking) pose = weapon->body_pose(weapon->get_elapsed());
    Vector2 shudder;
    if (weapon && weapon->get_hitstop() > 0.0) {
        // The blow's stand-still shows in the body as a short tremble.
        Pcg32& rng = Random::shared();
        const float x = static_cast<float>(rng.randf_range(-1.0, 1.0));
        const float y = static_cast<float>(rng.randf_range(-0.5, 0.5));
        shudder = Vector2(x, y) * static_cast<float>(HITSTOP_SHUDDER);
    }
    const double height = jump_remaining > 0.0
                              ? std::sin(Math::PI * (1.0 - jump_remaining / JUMP_DURATION)) * JUMP_HEIGHT
                              : 0.0;
    // A figure that paints its own leap must not be lifted twice.
    const bool painted_lift = animation && animation->get_action_remaining() > 0.0 &&
                              animation->get_action_name() == JUMP_ACTION && !_wolf_form;
    const float lift = static_cast<float>(-height);
    if (animation) {
        animation->set_position(shudder + Vector2(0.0f, painted_lift ? 0.0f : lift));
        const double lean_x = weapon ? weapon->get_direction().x : 0.0;
        animation->set_rotation(lean_x * pose.lean * 0.045);
        animation->set_pose_scale(Vector2(static_cast<float>(1.0 + 0.03 * pose.squash),
                                          static_cast<float>(1.0 - 0.035 * pose.squash)));
    }
    if (weapon) weapon->set_position(Vector2(weapon->get_position().x, lift));
    if (_shadow) {
        const float s =
            static_cast<float>(SHADOW_REST + (SHADOW_AIRBORNE - SHADOW_REST) * height / JUMP_HEIGHT);
        _shadow->set_scale(Vector2(s, s));
    }
}

void Player::_sync_presentation() {
    if (animation) {
        // The figure's hands are for the weapon: the lantern floats beside the player instead.
        animation->set_carries_lantern(false);
        animation->set_running(sprinting || bold_remaining > 0.0);
        animation->set_spinning(whirl_remaining > 0.0 && !dead);
    }
    if (lantern) {
        // The light stands over the player and flickers; the glow belongs to a lantern carried in hand.
        lantern->set_target_position(LANTERN_TARGET);
        lantern->set_lantern_visible(false);
    }
    // Gap: a Steel Whirl effect child exists exactly while spinning; the skill visuals are not built yet.
    _sync_aura();
}

bool Player::_aura_active() const {
    if (dead) return false;
    return iron_courage_remaining > 0.0 || last_stand_remaining > 0.0 || bold_remaining > 0.0 ||
           boost_remaining > 0.0 || empowered_remaining > 0.0 || defensive_forge_remaining > 0.0 ||
           stoneskin_remaining > 0.0 || mending_remaining > 0.0 || fury_remaining > 0.0;
}

Color Player::_aura_color() const {
    if (defensive_forge_remaining > 0.0) return Color::hex_rgb(0xff9d3d);
    if (iron_courage_remaining > 0.0) return Color::hex_rgb(0xc6d2e6);
    if (bold_remaining > 0.0) return Color::hex_rgb(0xffd76a);
    if (empowered_remaining > 0.0 || fury_remaining > 0.0 || last_stand_remaining > 0.0)
        return Color(1.0f, 0.25f, 0.2f);
    if (stoneskin_remaining > 0.0) return Color::hex_rgb(0xb9b4a6);
    if (mending_remaining > 0.0) return Color::hex_rgb(0x8fe6a0);
    return Color(0.35f, 0.75f, 1.0f);
}

void Player::_sync_aura() {
    if (!_aura) return;
    const bool on = _aura_active();
    _aura->set_visible(on);
    if (!on) return;
    Color c = _aura_color();
    c.a = static_cast<float>(0.45 + 0.15 * std::sin(static_cast<double>(Clock::get_ticks_msec()) * 0.008));
    _aura->set_modulate(c);
}
