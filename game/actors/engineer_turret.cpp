/*
 * Runs a turret that guards a fixed lane. Once in the tree it builds its shadow, sprite and hover
 * label; then, where the rules run, each physics step counts down the wait and recoil, looks for a
 * target, fires if the wait is over, and redraws. The bearing is set from outside and is never
 * turned toward a target. Shots and flashes are added to the turret's parent, so they do not move
 * with its recoil.
 */
#include "game/actors/engineer_turret.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "engine/input/input.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/physics_ray_query_parameters2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/turret_shot.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(EngineerTurret)

namespace {

constexpr Vector2 LABEL_AT{-38.0f, -65.0f};
constexpr int LABEL_SIZE = 9;
constexpr Color FLASH{1.0f, 0.72f, 0.3f, 0.85f};
constexpr float FLASH_SCALE = 0.45f;
constexpr double FLASH_SECONDS = 0.12;

}  // namespace

// Both properties go through their setters, so incoming values are checked and a new bearing is
// redrawn at once.
void EngineerTurret::_bind(ClassInfo& info) {
    info.property("bearing", &EngineerTurret::get_bearing, &EngineerTurret::set_bearing);
    info.property("cooldown", &EngineerTurret::get_cooldown, &EngineerTurret::set_cooldown);
}

EngineerTurret::EngineerTurret() = default;

// May be called before _ready(): the bearing is kept, and _present() does nothing until the sprite
// exists.
void EngineerTurret::set_bearing(double value) {
    if (!std::isfinite(value)) return;
    _bearing = value;
    _present();
}

void EngineerTurret::set_cooldown(double value) {
    if (std::isfinite(value) && value >= 0.0) _cooldown = value;
}

void EngineerTurret::_ready() {
    Sprite2D* shadow = PropArt::shadow(SHADOW_WIDTH, SHADOW_ALPHA);
    shadow->set_name("Shadow");
    add_child(shadow);
    const std::shared_ptr<Texture2D> art = ResourceLoader::load<Texture2D>(ART);
    // Without art a size of 1 by 1 keeps the span and foot above zero. A 100 by 100 picture gives
    // a span of 88 and a foot at (50, 65).
    const Vector2 size = art ? art->get_size() : Vector2(1.0f, 1.0f);
    _sprite = PropArt::sprite(art, WIDTH, ART_SPAN * size.x, Vector2(FOOT_X * size.x, FOOT_Y * size.y));
    _sprite->set_name("Sprite");
    _sprite->set_light_mask(PropArt::LIGHT_MASK);
    add_child(_sprite);
    _label = UiStyle::label(String(), LABEL_SIZE, UiStyle::MUTED);
    _label->set_name("HoverLabel");
    _label->set_position(LABEL_AT);
    _label->set_visible(false);
    add_child(_label);
    // Applies a bearing that was set before the sprite existed.
    _present();
    // A guest's copy neither aims nor fires: replication places it and brings its bearing and wait.
    if (!Session::runs_rules(this)) set_physics_process(false);
}

void EngineerTurret::_physics_process(double delta) {
    if (is_queued_for_deletion()) return;
    const Input* input = Input::get_singleton();
    const bool hovered = input && input->get_world_mouse_position().distance_to(get_global_position()) <=
                                      static_cast<float>(HOVER_REACH);
    _label->set_visible(hovered);
    // Stopping at zero keeps idle time from adding up. The wait drops before the firing check, so
    // a shot can leave in the very step it runs out.
    _cooldown = std::max(0.0, _cooldown - delta);
    // A full recoil of 3 returns at 20 per second, so it is gone after 0.15 seconds.
    _recoil = std::max(0.0, _recoil - RECOIL_RETURN * delta);
    NightmareSpider* target = _target();
    _has_target = target != nullptr;
    if (target && _cooldown <= 0.0) _fire(target);
    _present();
    _label->set_text(label_text());
}

// The wait takes precedence over the target. It is rounded to a tenth, so 1.46 reads 1.5s and
// anything under 0.05 reads 0.0s.
String EngineerTurret::label_text() const {
    // Two spaces after the word, as the other devices' labels read.
    if (_cooldown > 0.0) return fmt::format("TURRET  {:.1f}s", _cooldown);
    return _has_target ? String("TURRET  FIRING") : String("TURRET  READY");
}

// Splits each creature's offset into a distance along the lane and one across it. With bearing 0,
// a creature at (100, 20) is in the lane, while one at (100, 30) is outside the half width of 26.
NightmareSpider* EngineerTurret::_target() {
    if (!is_inside_tree()) return nullptr;
    const Vector2 here = get_global_position();
    const Vector2 forward = Vector2::from_angle(_bearing);
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    PhysicsRayQueryParameters2D sight;
    sight.from = here;
    sight.collision_mask = SIGHT_MASK;
    // Starting at RANGE makes the nearest-so-far test serve as the range limit too. Range is
    // measured along the lane, not straight to the creature.
    double best = RANGE;
    NightmareSpider* chosen = nullptr;
    for (Node* member : get_tree()->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
        auto* creature = dynamic_cast<NightmareSpider*>(member);
        if (!creature || creature->dead || creature->is_queued_for_deletion() || !creature->is_inside_tree())
            continue;
        const Vector2 offset = creature->get_global_position() - here;
        const double along = offset.dot(forward);
        // At most as far as the best so far: of two at one distance, the later in group order is shot.
        if (along <= 0.0 || along > best) continue;
        if (std::abs(offset.cross(forward)) > LANE_HALF_WIDTH) continue;
        // The ray comes last, so it is cast only for creatures that passed the lane tests. Any hit
        // on the sight mask rules the creature out; with no physics space, sight is not tested.
        if (space) {
            sight.to = creature->get_global_position();
            if (space->intersect_ray(sight)) continue;
        }
        best = along;
        chosen = creature;
    }
    return chosen;
}

// The creature only decides how far out the shot starts; the shot itself flies along the bearing.
// Without a parent nothing is fired and the wait stays at zero.
void EngineerTurret::_fire(NightmareSpider* creature) {
    Node* host = get_parent();
    if (!host) return;
    const Vector2 forward = Vector2::from_angle(_bearing);
    const double distance = creature->get_global_position().distance_to(get_global_position());
    // At distance 100 the shot starts the full 26 out, at 30 it starts 12 out, and at 18 or less
    // it starts at the turret's centre.
    const double muzzle = std::min(MUZZLE_DISTANCE, std::max(0.0, distance - MUZZLE_CLEARANCE));
    auto* shot = new TurretShot();
    shot->set_direction(forward);
    shot->credit = owner_player.get();
    // The muzzle offset is taken off, so the shot's reach still ends 300 from the turret's centre.
    shot->set_remaining(RANGE - muzzle);
    const Vector2 at = get_position() + forward * static_cast<float>(muzzle);
    shot->set_position(at);
    host->add_child(shot);
    _cooldown = FIRE_INTERVAL;
    _recoil = RECOIL;
    Sfx::play(StringName("whoosh_light"), host, at, -5.0, 0.85);
    auto* flash = new Sprite2D();
    flash->set_name("MuzzleFlash");
    flash->set_texture(CombatFx::soft_dot());
    flash->set_material(CombatFx::additive());
    flash->set_modulate(FLASH);
    flash->set_scale(Vector2(FLASH_SCALE, FLASH_SCALE));
    flash->set_position(at);
    host->add_child(flash);
    // The flash is freed when its fade ends, or at once if no tween can be made, so it is never
    // left behind.
    if (std::shared_ptr<Tween> fade = flash->create_tween()) {
        fade->tween_property(flash, "modulate", FLASH.with_alpha(0.0f), FLASH_SECONDS);
        fade->tween_callback([flash] { flash->queue_free(); });
    } else {
        flash->queue_free();
    }
}

// The picture already faces ART_FORWARD, so that bearing needs no rotation and bearing 0 needs
// 0.95. Recoil shifts the sprite against the bearing: at bearing 0 a recoil of 3 puts it at (-3,
// 0), while the node itself stays put.
void EngineerTurret::_present() {
    if (!_sprite) return;
    _sprite->set_rotation(_bearing - ART_FORWARD);
    _sprite->set_position(-Vector2::from_angle(_bearing) * static_cast<float>(_recoil));
}
