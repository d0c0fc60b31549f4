// What the player shows of its state: the figure's pose and hop, the ground shadow, the aura of its buffs,
// the Steel Whirl ring, the direwolf's or the knight's figure, and the aim arrow. Everything here follows
// the tick or the shape; nothing here changes a rule.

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
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/fx/steel_whirl_fx.h"
#include "game/items/player_class.h"

namespace {

const StringName JUMP_ACTION("jump");
const StringName EQUIP_CUE("equip");
constexpr double FORM_RING_RADIUS = 54.0;
const Color FORM_RING_COLOR = Color::hex_rgb(0xffe7a0);
constexpr double FORM_CUE_DB = -4.0;
constexpr double WOLF_PITCH = 0.6;
constexpr double KNIGHT_PITCH = 1.0;

}  // namespace

void Player::_build_presentation() {
    if (!_view.aim_arrow) {
        _view.aim_arrow = new Polygon2D();
        _view.aim_arrow->set_name("AimArrow");
        _view.aim_arrow->set_polygon(aim_polygon(AIM_ARROW_LENGTH));
        // Unshaded, so the arrow stays bright at night.
        _view.aim_arrow->set_material(CombatFx::unshaded());
        _view.aim_arrow->set_z_index(20);
        _view.aim_arrow->set_visible(false);
        add_child(_view.aim_arrow);
    }
    if (!_view.aura) {
        _view.aura = new Sprite2D();
        _view.aura->set_name("Aura");
        _view.aura->set_texture(CombatFx::soft_dot());
        _view.aura->set_material(CombatFx::additive());
        _view.aura->set_scale(Vector2(1.1f, 0.5f));
        _view.aura->set_visible(false);
        add_child(_view.aura);
        // First among the children, so the glow lies beneath the figure.
        move_child(_view.aura, 0);
    }
    _view.shadow = get_node_as<Sprite2D>("Shadow");
}

void Player::_present_figure(bool attacking, double delta) {
    const Vector2 intent = attacking ? weapon->get_direction() : _motion.move_input;
    if (_view.animation) {
        _view.animation->set_combat_pose(attacking);
        if (attacking) _view.animation->face(intent);
    }
    _body_pose(attacking);
    if (!_view.animation) return;
    _view.animation->set_airborne(_timed.jump_remaining > 0.0);
    _view.animation->advance(_motion.travel_velocity, intent, delta);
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
    const double height =
        _timed.jump_remaining > 0.0
            ? std::sin(Math::PI * (1.0 - _timed.jump_remaining / JUMP_DURATION)) * JUMP_HEIGHT
            : 0.0;
    // A figure that paints its own leap must not be lifted twice.
    const bool painted_lift = _view.animation && _view.animation->get_action_remaining() > 0.0 &&
                              _view.animation->get_action_name() == JUMP_ACTION && !_wolf_form;
    const float lift = static_cast<float>(-height);
    if (_view.animation) {
        _view.animation->set_position(shudder + Vector2(0.0f, painted_lift ? 0.0f : lift));
        const double lean_x = weapon ? weapon->get_direction().x : 0.0;
        _view.animation->set_rotation(lean_x * pose.lean * 0.045);
        _view.animation->set_pose_scale(Vector2(static_cast<float>(1.0 + 0.03 * pose.squash),
                                                static_cast<float>(1.0 - 0.035 * pose.squash)));
    }
    if (weapon) weapon->set_position(Vector2(weapon->get_position().x, lift));
    if (_view.shadow) {
        const float s =
            static_cast<float>(SHADOW_REST + (SHADOW_AIRBORNE - SHADOW_REST) * height / JUMP_HEIGHT);
        _view.shadow->set_scale(Vector2(s, s));
    }
}

void Player::_sync_presentation() {
    if (_view.animation) {
        // The figure's hands are for the weapon: the lantern floats beside the player instead.
        _view.animation->set_carries_lantern(false);
        _view.animation->set_running(_motion.sprinting || _timed.bold_remaining > 0.0);
        _view.animation->set_spinning(_timed.whirl_remaining > 0.0 && !dead);
    }
    if (_view.lantern) {
        // The light stands over the player and flickers; the glow belongs to a lantern carried in hand.
        _view.lantern->set_target_position(LANTERN_TARGET);
        _view.lantern->set_lantern_visible(false);
    }
    _sync_whirl();
    _sync_aura();
}

void Player::_sync_whirl() {
    // The ring lives exactly as long as the spin, made here on every peer from the spin's own timer.
    const bool spinning = _timed.whirl_remaining > 0.0 && !dead;
    if (spinning && !_view.whirl_fx) {
        _view.whirl_fx = new SteelWhirlFx();
        _view.whirl_fx->set_name("SteelWhirl");
        add_child(_view.whirl_fx);
    } else if (!spinning && _view.whirl_fx) {
        _view.whirl_fx->queue_free();
        _view.whirl_fx = nullptr;
    }
}

void Player::_present_form() {
    if (_view.animation) {
        _view.animation->set_calling(_wolf_form ? PlayerClass::WILD_WOLF : role);
        _view.animation->set_artwork_height(_wolf_form ? WOLF_HEIGHT : _view.knight_height);
        _view.animation->set_stride_distance(_wolf_form ? WOLF_STRIDE : _view.knight_stride);
    }
    // The fangs in wolf form, the knight's own tool back.
    _sync_held();
    Node* host = get_parent();
    if (!is_inside_tree() || !host) return;
    // Every peer where the shape changes shows it itself, so none of it is sent on: a sound played from
    // the held weapon stays on this peer.
    CombatFx::Unmirrored local;
    CombatFx::pulse(host, get_global_position(), FORM_RING_RADIUS, FORM_RING_COLOR);
    Sfx::play(EQUIP_CUE, weapon ? static_cast<Node*>(weapon) : this, get_global_position(), FORM_CUE_DB,
              _wolf_form ? WOLF_PITCH : KNIGHT_PITCH);
}

bool Player::_aura_active() const {
    if (dead) return false;
    return _timed.iron_courage_remaining > 0.0 || _timed.last_stand_remaining > 0.0 ||
           _timed.bold_remaining > 0.0 || _timed.boost_remaining > 0.0 || _timed.empowered_remaining > 0.0 ||
           _timed.defensive_forge_remaining > 0.0 || _timed.stoneskin_remaining > 0.0 ||
           _timed.mending_remaining > 0.0 || _timed.fury_remaining > 0.0;
}

Color Player::_aura_color() const {
    if (_timed.defensive_forge_remaining > 0.0) return Color::hex_rgb(0xff9d3d);
    if (_timed.iron_courage_remaining > 0.0) return Color::hex_rgb(0xc6d2e6);
    if (_timed.bold_remaining > 0.0) return Color::hex_rgb(0xffd76a);
    if (_timed.empowered_remaining > 0.0 || _timed.fury_remaining > 0.0 || _timed.last_stand_remaining > 0.0)
        return Color(1.0f, 0.25f, 0.2f);
    if (_timed.stoneskin_remaining > 0.0) return Color::hex_rgb(0xb9b4a6);
    if (_timed.mending_remaining > 0.0) return Color::hex_rgb(0x8fe6a0);
    return Color(0.35f, 0.75f, 1.0f);
}

void Player::_sync_aura() {
    if (!_view.aura) return;
    const bool on = _aura_active();
    _view.aura->set_visible(on);
    if (!on) return;
    Color c = _aura_color();
    c.a = static_cast<float>(0.45 + 0.15 * std::sin(static_cast<double>(Clock::get_ticks_msec()) * 0.008));
    _view.aura->set_modulate(c);
}
