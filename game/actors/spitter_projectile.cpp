/*
 * Moves a spat shot in a straight line, tests it against the physics space on each tick and
 * applies its effect to what it meets. The physics tick first looks for a body already overlapping
 * the shot, then sweeps the coming step, and either strikes or moves on and uses up the remaining
 * flight. Both tests share one query object, filled in anew before use. Only the peer that runs
 * the rules does this; elsewhere the setters take in values and keep the old one when a new one is
 * refused.
 */
#include "game/actors/spitter_projectile.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/math_funcs.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_object2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/groups.h"
#include "game/services/services.h"

QCLASS_IMPL(SpitterProjectile)

namespace {

constexpr int Z_INDEX = 5;
// No shot flies farther than a spitter ever spits, nor hurts more than any bite.
constexpr double MOST_FLIGHT = 10000.0;
constexpr int64_t MOST_DAMAGE = 100000;

constexpr Color WEB_COLOR{0.95f, 0.98f, 1.0f, 0.9f};
constexpr float WEB_LENGTH = 20.0f;
constexpr float WEB_WIDTH = 1.1f;
constexpr float WEB_RING = 6.5f;
constexpr int WEB_RING_SEGMENTS = 12;
constexpr Color GLOB_COLOR{0.25f, 0.85f, 0.12f, 0.9f};
constexpr float GLOB_HIGHLIGHT = 2.5f;
constexpr Vector2 GLOB_HIGHLIGHT_AT{-2.0f, -2.0f};

}  // namespace

void SpitterProjectile::_bind(ClassInfo& info) {
    info.property("direction", &SpitterProjectile::get_direction, &SpitterProjectile::set_direction);
    info.property("web", &SpitterProjectile::web);
    info.property("damage", &SpitterProjectile::get_damage, &SpitterProjectile::set_damage);
    info.property("remaining", &SpitterProjectile::get_remaining, &SpitterProjectile::set_remaining);
}

SpitterProjectile::SpitterProjectile() {
    _probe.shape = std::make_shared<CircleShape2D>(static_cast<float>(HIT_RADIUS));
    _probe.collision_mask = HIT_MASK;
}

// A zero or non-finite vector is refused because it cannot be normalized. The stored direction
// thus keeps unit length, and a step times the direction covers exactly that distance: (3, 4) is
// stored as (0.6, 0.8).
void SpitterProjectile::set_direction(Vector2 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || value.length_squared() <= 0.0f) return;
    _direction = value.normalized();
}

void SpitterProjectile::set_damage(int64_t value) {
    if (value >= 0 && value <= MOST_DAMAGE) _damage = value;
}

void SpitterProjectile::set_remaining(double value) {
    if (std::isfinite(value) && value <= MOST_FLIGHT) _remaining = value;
}

void SpitterProjectile::_ready() {
    add_to_group(Groups::SPITTER_PROJECTILES);
    set_z_index(Z_INDEX);
    set_material(CombatFx::unshaded());
    // A shot belongs to the realm it was spat in.
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect([this](DimensionManager::Realm) { queue_free(); }, this);
    queue_redraw();
}

// Asks for a single result, so with several overlapping bodies the physics space decides which one
// is returned. Null means no overlap, or no physics space to ask.
Node* SpitterProjectile::_touching(Vector2 at, float margin) {
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!space) return nullptr;
    _probe.transform = Transform2D();
    _probe.transform.origin = at;
    _probe.margin = margin;
    const auto found = space->intersect_shape(_probe, 1);
    return found.empty() ? nullptr : found.front().collider;
}

void SpitterProjectile::_physics_process(double delta) {
    // Written as a negated comparison so that a NaN delta is turned away along with zero and
    // negative ones.
    if (is_queued_for_deletion() || !(delta > 0.0)) return;
    if (!Session::runs_rules(this)) return;

    // The last step is cut to the flight left. With a delta of 0.1 a full step is 26, but a shot
    // with 10 remaining moves 10 and is then freed.
    const double step = std::min(_remaining, SPEED * delta);
    const Vector2 here = get_global_position();
    const Vector2 motion = _direction * static_cast<float>(step);
    // A body that already overlaps the shot is struck before any movement.
    Node* hit = _touching(here, 0.0f);
    if (!hit && step > 0.0) {
        if (PhysicsSpace2D* space = PhysicsSpace2D::of(this)) {
            _probe.transform = Transform2D();
            _probe.transform.origin = here;
            _probe.margin = 0.0f;
            _probe.motion = motion;
            const PhysicsMotionFractions2D sweep = space->cast_motion(_probe);
            // The sweep yields fractions of the motion, not the body, so a second overlap test
            // finds out who was met. For a motion of 26 and an unsafe fraction of 0.5 it probes 13
            // ahead, with a small margin because the circle there barely touches.
            if (sweep.safe < 1.0f) hit = _touching(here + motion * sweep.unsafe, TOUCH_MARGIN);
        }
    }
    if (hit) {
        _strike(hit);
        return;
    }
    set_global_position(here + motion);
    _remaining -= step;
    if (_remaining <= 0.0) queue_free();
}

// A web holds the player and deals no damage; a glob passes on its direction, itself as the
// source, and its damage. The shot is spent either way.
void SpitterProjectile::_strike(Node* body) {
    // A tree or a fence just stops the shot.
    if (auto* player = dynamic_cast<Player*>(body)) {
        if (web)
            player->apply_web();
        else
            player->receive_hit(_direction, this, _damage);
    }
    queue_free();
}

void SpitterProjectile::_draw() {
    if (web) {
        // Three lines through the centre at 0, 60 and 120 degrees give six spokes, each 10 long.
        for (int i = 0; i < 3; ++i) {
            const Vector2 arm = Vector2::from_angle(Math::PI / 3.0 * i) * (WEB_LENGTH * 0.5f);
            draw_line(-arm, arm, WEB_COLOR, WEB_WIDTH);
        }
        draw_arc(Vector2(), WEB_RING, 0.0, Math::TAU, WEB_RING_SEGMENTS + 1, Color(1, 1, 1, 1), 1.0f);
    } else {
        draw_circle(Vector2(), static_cast<float>(HIT_RADIUS), GLOB_COLOR);
        draw_circle(GLOB_HIGHLIGHT_AT, GLOB_HIGHLIGHT, Color::hex_rgb(0xc6ff86));
    }
}
