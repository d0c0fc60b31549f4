/*
 * Runs the Entity's rules: when it rises and sinks, whom it follows, how it moves around the
 * fire's ward, and how it seizes a prey. A realm change starts or ends a rise; in between, each
 * physics tick picks a prey, updates the hunting state, waits out the rise, steers, lets the ward
 * push back and finally tests for a catch. A catch hands control to a tween that plays the feast,
 * and the tick leaves movement alone until that ends. The active, hunting and feasting flags tie
 * these steps to the drawing code, so changes to them are followed by a refresh of the catch zone
 * where it matters.
 */
#include "game/actors/the_entity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/actors/fire_ward.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/world/map_area.h"

QCLASS_IMPL(TheEntity)

namespace {

constexpr int BITES = 6;
constexpr double BITE_GAP = 0.13;
constexpr double DART_SECONDS = 0.16;
constexpr float DART_BELOW = 26.0f;

// A player waiting to be deleted counts as gone, though the pointer still works for now. Null is
// accepted.
bool alive(const Player* p) {
    return p && !p->dead && !p->is_queued_for_deletion();
}

// The unit vector from `from` to `to`, or zero when they coincide.
Vector2 direction(Vector2 from, Vector2 to) {
    Vector2 d = to - from;
    return d.length_squared() > 0.0f ? d.normalized() : Vector2();
}

}  // namespace

void TheEntity::_bind(ClassInfo& info) {
    info.property("enabled", &TheEntity::enabled);
    info.property("active", &TheEntity::active);
    info.property("hunting", &TheEntity::hunting);
    info.property("nightmares_seen", &TheEntity::nightmares_seen);
    info.property("hunt_time", &TheEntity::hunt_time);
}

TheEntity::TheEntity() {
    set_name("TheEntity");
    set_z_index(2);
    hide();
}

// State and view index the tables unchecked, so they must be in range. State 1, view 2, frame 3
// gives "assets/bloodrot/Walk/south/frame_03.png".
String TheEntity::frame_path(int state, int view, int frame) {
    char file[32];
    std::snprintf(file, sizeof file, "frame_%02d.png", frame);
    return String(ART_FOLDER) + STATES[static_cast<size_t>(state)].name + "/" +
           VIEWS[static_cast<size_t>(view)] + "/" + file;
}

void TheEntity::setup(Player* wanderer, Node2D* campfire) {
    player = wanderer;
    fire = campfire;
}

// Without a fire this falls back to the base radius, so the lurking distance can still be
// computed.
double TheEntity::ward_radius() const {
    const FireWard* f = FireWard::of(fire.get());
    return f ? f->ward_radius() : FireWard::WARD_BASE;
}

// A missing or burnt-out fire wards nothing. A point exactly on the edge counts as inside.
bool TheEntity::is_warded(Vector2 point) const {
    const FireWard* f = FireWard::of(fire.get());
    if (!f || f->is_out()) return false;
    return point.distance_to(f->ward_centre()) <= ward_radius();
}

// rise() raises the count before the hunt begins, so the first Nightmare reads 1 here and the
// second, reading 2, has no mercy.
bool TheEntity::is_merciful() const {
    const FireWard* f = FireWard::of(fire.get());
    return nightmares_seen <= 1 && (!f || !f->is_out());
}

Node* TheEntity::_effects_host() const {
    return get_parent();
}

void TheEntity::_ready() {
    _build_presentation();
    _last_position = get_global_position();
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect(this, &TheEntity::_on_realm_changed);
}

void TheEntity::_on_realm_changed(DimensionManager::Realm realm) {
    if (!Session::runs_rules(this)) return;
    if (realm == DimensionManager::NIGHTMARE)
        rise();
    else
        sink();
}

// Does nothing while already active, so a repeated call neither moves the Entity nor counts
// another Nightmare. It also needs a prey and a fire, since the place of the rise is worked out
// from both.
void TheEntity::rise() {
    if (!Session::runs_rules(this)) return;
    Player* prey = player.get();
    FireWard* f = FireWard::of(fire.get());
    if (!enabled || !prey || !f || active) return;
    active = true;
    // A feast still running from the last Nightmare must not drag the risen Entity back to where it fed.
    if (_feast) _feast->kill();
    _feasting = false;
    _spared = false;
    _rising = RISE_SECONDS;
    // With the fire already out, the hunt starts at the end of the slow stalk, so its speed begins
    // to climb from the first hunting tick.
    hunt_time = f->is_out() ? STALK_SECONDS : 0.0;
    ++nightmares_seen;
    // A swell left by an earlier feast is not carried into a new rise.
    if (_sprite) _sprite->set_scale(Vector2(base_scale(), base_scale()));

    const Vector2 centre = f->ward_centre();
    Vector2 out = direction(centre, prey->get_global_position());
    // A prey standing exactly on the ward's centre gives no direction, so a random one is taken.
    if (out == Vector2())
        out = Vector2(1.0f, 0.0f).rotated(static_cast<float>(Random::shared().randf() * Math::TAU));
    Vector2 at = prey->get_global_position() + out * static_cast<float>(RISE_DISTANCE);
    // For a warded prey the distance is measured from the fire, not the prey: the ward radius plus
    // 90 plus 300.
    if (is_warded(prey->get_global_position()))
        at = centre + out * static_cast<float>(ward_radius() + LURK_MARGIN + WARDED_RISE_EXTRA);
    const Rect2 world = MapArea::RECT;
    // Near the border this clamp can bring the rise closer to the prey than the chosen distance.
    at.x = std::clamp(at.x, world.position.x, world.position.x + world.size.x);
    at.y = std::clamp(at.y, world.position.y, world.position.y + world.size.y);
    set_global_position(at);
    // The jump to the new place must not look like a step to the animation, which compares
    // positions between frames.
    _last_position = at;

    _velocity = Vector2();
    Color faded = get_modulate();
    // Starts from fully transparent, whatever alpha an interrupted fade left behind.
    faded.a = 0.0f;
    set_modulate(faded);
    show();
    _fade_to(1.0, FADE_IN_SECONDS, false);
    _refresh_catch_zone();
    Sfx::play("spider_hiss", _effects_host(), at, 2.0, 0.35);
}

// Active is cleared before the hunt is ended, and _end_feast() later reads it to learn that the
// realm has turned.
void TheEntity::sink() {
    if (!active) return;
    active = false;
    _set_hunting(false);
    _refresh_catch_zone();
    // A feast in progress finishes first; it fades the Entity out when it ends.
    if (_feasting) return;
    _fade_to(0.0, FADE_OUT_SECONDS, true);
}

void TheEntity::_fade_to(double alpha, double seconds, bool hide_after) {
    // Killing the earlier fade also drops its hide callback, which could otherwise hide an Entity
    // that has just risen again.
    if (_fade) _fade->kill();
    _fade = create_tween();
    if (!_fade) return;
    Color target = get_modulate();
    target.a = static_cast<float>(alpha);
    _fade->tween_property(this, "modulate", target, seconds);
    if (hide_after) _fade->tween_callback([this]() { hide(); });
}

// Outside a co-op session the prey is left as it was. In one, the nearest living player outside
// the ward wins; if there is none, the current prey is kept while it lives, so the Entity goes on
// lurking for the same player.
void TheEntity::_choose_prey() {
    const Session* session = Services::session(get_tree());
    if (!(session && session->playing)) return;
    Player* best = nullptr;
    float best_distance = 0.0f;
    const Vector2 here = get_global_position();
    for (const auto& [peer, ref] : session->actors) {
        Player* p = ref.get();
        if (!alive(p) || is_warded(p->get_global_position())) continue;
        const float d = here.distance_squared_to(p->get_global_position());
        if (!best || d < best_distance) {
            best = p;
            best_distance = d;
        }
    }
    if (best)
        player = best;
    else if (!alive(player.get()))
        player = Player::nearest_alive(this);
}

bool TheEntity::_prey_alive() const {
    return alive(player.get());
}

void TheEntity::_physics_process(double delta) {
    if (!Session::runs_rules(this)) return;
    // Prey and clock are updated even while it is sunk or feeding; the feast's frames are picked
    // from that clock.
    _choose_prey();
    _time += delta;
    if (!active || _feasting) return;

    Player* prey = player.get();
    const bool prey_alive = _prey_alive();
    // The alive test must come before the ward test, because the prey may be null.
    _set_hunting(enabled && prey_alive && !is_warded(prey->get_global_position()));
    // Mercy ends when the fire goes out, also in the middle of a hunt.
    _refresh_catch_zone();

    // It stands still while rising. Hunting may already be on, but hunt_time does not grow yet.
    if (_rising > 0.0) {
        _rising = std::max(0.0, _rising - delta);
        return;
    }

    FireWard* f = FireWard::of(fire.get());
    const Vector2 here = get_global_position();
    const Vector2 centre = f ? f->ward_centre() : Vector2();
    Vector2 target;
    double top_speed = LURK_SPEED;
    if (hunting) {
        hunt_time += delta;
        target = prey->get_global_position();
        // Speed stays at 55 for the first 8 seconds and eases up to 185 at 24. At 16 seconds,
        // halfway, it is 120.
        top_speed = Math::lerp(STALK_SPEED, HUNT_SPEED,
                               Math::smoothstep(STALK_SECONDS, FULL_SPEED_SECONDS, hunt_time));
        // Within 80 of the prey a merciful Entity takes its own position as the target and so
        // brakes. The flag is reset by rise(), which limits the signal to one per rise.
        if (is_merciful() && here.distance_to(target) < LOOM_DISTANCE + SPARE_MARGIN) {
            target = here;
            if (!_spared) {
                _spared = true;
                spared.emit();
            }
        }
    } else {
        // Lurking wears the hunt down twice as fast as it built up: 10 seconds of hunting are
        // forgotten after 5.
        hunt_time = std::max(0.0, hunt_time - 2.0 * delta);
        // It lurks on the side of the ward facing its prey. With no living prey, or one exactly at
        // the centre, it keeps to the side it is already on.
        Vector2 side = prey_alive ? direction(centre, prey->get_global_position()) : Vector2();
        if (side == Vector2()) side = direction(centre, here);
        target = centre + side * static_cast<float>(ward_radius() + LURK_MARGIN);
    }

    Vector2 wanted;
    // Within 12 of the target the wanted velocity stays zero, so it slows down instead of
    // jittering around the point.
    if (here.distance_to(target) > ARRIVED)
        wanted = direction(here, target) * static_cast<float>(top_speed * OVERDRIVE);
    _velocity = _velocity.move_toward(wanted, static_cast<float>(ACCELERATION * delta));
    Vector2 at = here + _velocity * static_cast<float>(delta);

    if (f && !f->is_out()) {
        // This edge, 24 beyond the ward, lies inside the lurking distance of 90, so the push does
        // not fight normal lurking. The push is capped at 900 per second, so an Entity deep inside
        // slides out over several ticks.
        const double edge = ward_radius() + REPEL_MARGIN;
        if (at.distance_to(centre) < edge) {
            Vector2 side = direction(centre, at);
            if (side == Vector2()) side = Vector2(1.0f, 0.0f);
            at = at.move_toward(centre + side * static_cast<float>(edge),
                                static_cast<float>(REPEL_SPEED * delta));
        }
    }
    set_global_position(at);

    // Hunting implies a living prey, so the pointer can be used here. The distance is taken from
    // the position just reached.
    if (hunting && !is_merciful() && at.distance_to(prey->get_global_position()) < CATCH_DISTANCE)
        _seize(prey);
}

// Returning on an unchanged value keeps the signal and the hiss to real changes, although the
// physics tick calls this each time.
void TheEntity::_set_hunting(bool value) {
    if (hunting == value) return;
    hunting = value;
    hunting_changed.emit(value);
    _refresh_catch_zone();
    if (value) Sfx::play("spider_hiss", _effects_host(), get_global_position(), 4.0, 0.3);
}

void TheEntity::_seize(Player* prey) {
    // Set first, so that the next physics ticks stop before steering and leave the position to the
    // tween.
    _feasting = true;
    _set_hunting(false);
    _refresh_catch_zone();
    const Vector2 at = prey->get_global_position();
    CameraShake::shake(get_tree(), 1.0, direction(get_global_position(), at));
    prey->devour(get_global_position());
    seized.emit(prey);

    if (_feast) _feast->kill();
    _feast = create_tween();
    if (!_feast) return;
    _feast->tween_property(this, "global_position", at + Vector2(0.0f, DART_BELOW), DART_SECONDS)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_IN);
    // The swell is measured from the resting size, so one feast after another never compounds it.
    const float swollen = base_scale() * static_cast<float>(SWELL);
    // Runs beside the dart, not after it, so the Entity swells while it lunges.
    if (_sprite)
        _feast->parallel()
            ->tween_property(_sprite, "scale", Vector2(swollen, swollen), DART_SECONDS)
            ->set_trans(Tween::TRANS_QUAD)
            ->set_ease(Tween::EASE_IN);
    // Six bites have five gaps: the first falls at 0.16 seconds, the last at about 0.81. The place
    // is captured by value, as the prey may have changed by then.
    for (int i = 0; i < BITES; ++i) {
        if (i > 0) _feast->tween_interval(BITE_GAP);
        _feast->tween_callback([this, at]() { _bite(at); });
    }
    _feast->tween_callback([this, at]() { CombatFx::blood_pool(_effects_host(), at, 1.6); });
    const Session* session = Services::session(get_tree());
    // In solo play the run is lost and the feast never ends.
    if (!(session && session->playing)) return;
    _feast->tween_interval(FEAST_REST_SECONDS);
    _feast->tween_callback([this]() { _end_feast(); });
}

void TheEntity::_bite(Vector2 at) {
    // With y pointing down, angles from -PI to 0 point upward, so the blood sprays up and to the
    // sides.
    const double angle = Random::shared().randf_range(-Math::PI, 0.0);
    const Vector2 up = Vector2(1.0f, 0.0f).rotated(static_cast<float>(angle));
    CombatFx::blood(_effects_host(), at, 20.0, up, 30, 1.4);
    Sfx::play("flesh", _effects_host(), at, 2.0, Random::shared().randf_range(0.55, 0.8));
    CameraShake::shake(get_tree(), 0.45, up);
}

// Clearing the flag lets the physics tick steer again; if still active, it goes after the next
// living player.
void TheEntity::_end_feast() {
    _feasting = false;
    if (_sprite) _sprite->set_scale(Vector2(base_scale(), base_scale()));
    player = Player::nearest_alive(this);
    // The realm turned while it fed: it sinks now rather than stay where it fed until the next rise.
    if (!active) _fade_to(0.0, FADE_OUT_SECONDS, true);
}
