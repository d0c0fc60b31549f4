/*
 * Moves a projectile one step per physics tick and settles what it meets. A tick first checks what
 * the circle already touches, then sweeps it along the step; _overlap fetches the contacts and
 * _walk boils them down to a creature, an obstacle or nothing. A creature is hurt and may be
 * passed through, an obstacle ends the flight, and otherwise the step is taken and paid for out of
 * the remaining range. Both checks share _skip, which is rebuilt from _passed each tick.
 */
#include "game/actors/projectile.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/area2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_registry.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/shadow_bolt.h"
#include "game/actors/strike_target.h"
#include "game/actors/thrown_spear.h"
#include "game/actors/turret_shot.h"
#include "game/network/session.h"
#include "game/services/groups.h"

QCLASS_IMPL(Projectile)

namespace {

// Nothing flies farther than across the valley, nor strikes harder than any blow could.
constexpr double MOST_FLIGHT = 20000.0;
constexpr double MOST_SPEED = 20000.0;
constexpr int64_t MOST_DAMAGE = 1000000;
// A sweep that keeps touching only corpses gives up after this many of them in one tick.
constexpr int MOST_CORPSE_SWEEPS = 8;

template <class T>
Node* make() {
    return new T();
}

}  // namespace

void Projectile::register_kinds() {
    SceneRegistry::register_scene(RangerArrow::SCRIPT, &make<RangerArrow>);
    SceneRegistry::register_scene(HolyFireBolt::SCRIPT, &make<HolyFireBolt>);
    SceneRegistry::register_scene(HolyWave::SCRIPT, &make<HolyWave>);
    SceneRegistry::register_scene(TurretShot::SCRIPT, &make<TurretShot>);
    SceneRegistry::register_scene(ShadowBolt::SCRIPT, &make<ShadowBolt>);
    SceneRegistry::register_scene(ThrownSpear::SCRIPT, &make<ThrownSpear>);
}

void Projectile::_bind(ClassInfo& info) {
    info.property("direction", &Projectile::get_direction, &Projectile::set_direction);
    info.property("damage", &Projectile::get_damage, &Projectile::set_damage);
    info.property("remaining", &Projectile::get_remaining, &Projectile::set_remaining);
    info.property("speed", &Projectile::get_speed, &Projectile::set_speed);
    // Bound as a bare field, so no setter screens it; _ready replaces a radius that is zero,
    // negative or not finite with 1.
    info.property("radius", &Projectile::radius);
    info.property("pierce", &Projectile::pierce);
    info.property("gathers", &Projectile::gathers);
}

Projectile::Projectile() {
    // The circle starts at the default radius, as a kind or thrower may still change it; _ready
    // resizes this same shape.
    _query.shape = std::make_shared<CircleShape2D>(static_cast<float>(radius));
    _query.collision_mask = HIT_MASK;
    _query.collide_with_bodies = true;
    _query.collide_with_areas = true;
}

void Projectile::set_direction(Vector2 value) {
    if (!value.is_finite() || value.length_squared() <= 0.0f) return;
    _direction = value;
}

void Projectile::set_damage(int64_t value) {
    if (value >= 0 && value <= MOST_DAMAGE) _damage = value;
}

void Projectile::set_remaining(double value) {
    if (std::isfinite(value) && value <= MOST_FLIGHT) _remaining = value;
}

void Projectile::set_speed(double value) {
    if (std::isfinite(value) && value >= 0.0 && value <= MOST_SPEED) _speed = value;
}

void Projectile::_ready() {
    // A guest's copy is placed and drawn by replication alone. Asked once: a flight is far shorter than
    // anything that turns a host into a guest, and the question costs a lookup by name.
    if (!Session::runs_rules(this)) {
        set_physics_process(false);
        set_process(false);
    }
    // The tick multiplies the direction by a distance, so it must have length 1: (3, 4) becomes
    // (0.6, 0.8).
    _direction = _direction.normalized();
    set_rotation(_direction.angle());
    set_z_index(Z_INDEX);
    const float r = std::isfinite(radius) && radius > 0.0 ? static_cast<float>(radius) : 1.0f;
    std::static_pointer_cast<CircleShape2D>(_query.shape)->set_radius(r);
    queue_redraw();
}

void Projectile::_struck(NightmareSpider*) {}

void Projectile::_landed(NightmareSpider*) {}

const std::vector<PhysicsShapeResult2D>& Projectile::_overlap(Vector2 at, float margin) {
    _contacts.clear();
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!space) return _contacts;
    _query.transform = Transform2D();
    _query.transform.origin = at;
    // The tick's sweep leaves its motion in the shared query, so a check at one point must clear
    // it.
    _query.motion = Vector2();
    _query.margin = margin;
    _query.exclude = _skip;
    _contacts = space->intersect_shape(_query, MOST_CONTACTS);
    return _contacts;
}

Projectile::Meeting Projectile::_walk(const std::vector<PhysicsShapeResult2D>& contacts) {
    Meeting met;
    for (const PhysicsShapeResult2D& contact : contacts) {
        CollisionObject2D* collider = contact.collider;
        if (!collider) continue;
        // An area counts as a creature only when it is the hurtbox of the spider that is its
        // parent; any other area falls through and stops the flight like a wall.
        if (dynamic_cast<Area2D*>(collider)) {
            if (auto* creature = dynamic_cast<NightmareSpider*>(collider->get_parent());
                creature && creature->hurtbox() == collider) {
                if (!creature->dead)
                    met.creature = creature;
                else
                    _skip.push_back(contact.collider_id);
                continue;
            }
        }
        // Drops a living creature found earlier in the list, so the obstacle wins whatever the
        // order of contacts.
        met.creature = nullptr;
        met.obstacle = true;
        _gather(collider);
        break;
    }
    return met;
}

void Projectile::_gather(Node* obstacle) {
    Player* thrower = credit.get();
    if (!gathers || !thrower || !obstacle->is_in_group(Groups::MELEE_TARGETS)) return;
    // Being in the group is not enough: its other members stop the shot but are not struck.
    if (!obstacle->is_class("ChoppableTree") && !obstacle->is_class("Boulder") && !obstacle->is_class("Barricade"))
        return;
    if (auto* target = dynamic_cast<StrikeTarget*>(obstacle)) target->receive_strike(_damage, thrower, _direction);
}

void Projectile::_land(NightmareSpider* creature) {
    // Set first, as queue_free leaves the node alive for a while and a further tick must not
    // strike again. The hook runs before the freeing, while parent and position can still be used.
    _landed_on_something = true;
    _landed(creature);
    queue_free();
}

void Projectile::_physics_process(double delta) {
    if (_landed_on_something || is_queued_for_deletion() || !(delta > 0.0)) return;
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!space) return;

    // The last step is cut to the range left: at speed 500 and a delta of 0.02 a step is 10, but
    // with 4 left it moves 4 and ends.
    const double step = std::min(_remaining, _speed * delta);
    const Vector2 motion = _direction * static_cast<float>(step);
    const Vector2 here = get_global_position();

    _skip = _passed;
    if (Player* thrower = credit.get()) _skip.push_back(thrower->get_instance_id());

    // Catches what touches the circle before it moves; a hit here leaves the projectile where it
    // is.
    Meeting met = _walk(_overlap(here, QUERY_MARGIN));
    for (int sweep = 0; !met.any() && sweep < MOST_CORPSE_SWEEPS; ++sweep) {
        _query.transform = Transform2D();
        _query.transform.origin = here;
        _query.motion = motion;
        _query.margin = 0.0f;
        _query.exclude = _skip;
        const PhysicsMotionFractions2D fractions = space->cast_motion(_query);
        if (fractions.safe >= 1.0f) break;
        // The unsafe fraction is where the circle first touches: with a motion of 10 and a
        // fraction of 0.4, the contacts are read 4 along.
        const Vector2 touch = here + motion * fractions.unsafe;
        const size_t corpses = _skip.size();
        met = _walk(_overlap(touch, TOUCH_MARGIN));
        // The distance to the point of touch is not taken from the flight.
        if (met.any()) set_global_position(touch);
        // Touching only corpses counts as touching nothing: sweep again past them, or fly on.
        if (_skip.size() == corpses) break;
    }

    if (met.creature) {
        NightmareSpider* creature = met.creature;
        creature->receive_hazard(_damage, _direction, credit.get());
        _struck(creature);
        if (pierce > 0) {
            // It keeps its place this tick, at the point of touch after a sweep, and flies on next tick.
            --pierce;
            // Kept across ticks, so a creature already passed is not hit again; with a pierce of 1
            // the first creature is passed and the second ends the flight.
            if (Area2D* box = creature->hurtbox()) _passed.push_back(box->get_instance_id());
            return;
        }
        _land(creature);
        return;
    }
    if (met.obstacle) {
        _land(nullptr);
        return;
    }
    set_global_position(here + motion);
    _remaining -= step;
    // Running out of range frees it without calling _landed.
    if (_remaining <= 0.0) queue_free();
}
