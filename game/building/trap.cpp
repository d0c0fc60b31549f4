/*
 * Runs a ground trap as a cycle of chained steps. A creature entering the trigger goes through
 * `_offer`, which alone decides whether `_spring` may run; `_spring` wounds and holds it and
 * starts a timeline that ends in `_after_hold`. From there the trap either wears out and leaves
 * the world, or waits, opens its jaws and reaches `_rearm`, which can start the cycle again at
 * once. `armed` keeps a second creature from setting it off mid-cycle, while `_reset_left` only
 * feeds the label and decides nothing.
 */
#include "game/building/trap.h"

#include <fmt/format.h>

#include "engine/io/resource_loader.h"
#include "engine/physics/area2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"

QCLASS_IMPL(Trap)

namespace {

const StringName TRAP_RESET("trap_reset");
const StringName TRAP_SNAP("trap_snap");
const StringName SPLINTER("splinter");
const Vector2 UP(0.0f, -1.0f);
const Rect2 DUST_AREA(-14.0f, -4.0f, 28.0f, 8.0f);
const Color WORN_TEXT(0.8f, 0.8f, 0.85f);
const Color DEBRIS_DUST(0.5f, 0.5f, 0.55f);
constexpr double SNAP_TRAUMA = 0.16;
// 1.6 + 2.2 = 3.8 s. The jaws' own movements (0.05 + 0.12 + 0.22 s) are not counted, so the
// countdown reaches zero shortly before `armed` turns true.
constexpr double RESET_SECONDS = Trap::HOLD_SECONDS + Trap::REARM_SECONDS;
constexpr float LABEL_LIFT = 48.0f;
// 0.65 * 28 = 18.2, just beyond the trigger's radius of 17.
constexpr double HOVER_REACH = 0.65 * Trap::WIDTH;

}  // namespace

void Trap::_bind(ClassInfo& info) {
    info.property("uses_left", &Trap::uses_left);
    info.property("armed", &Trap::armed);
    info.property("_reset_left", &Trap::_reset_left);
}

Trap::Trap() {
    max_health = MAX_HEALTH;
    // Flat on the ground: one step beneath the actors that walk over it.
    set_z_index(-1);
}

Shape2DRef Trap::footprint() const {
    return std::make_shared<CircleShape2D>(static_cast<float>(FOOTPRINT_RADIUS));
}

void Trap::_build_art() {
    _plane = new Node2D();
    _plane->set_name("Plane");
    _plane->set_scale(Vector2(1.0f, GROUND_SQUASH));
    _jaws = PropArt::sprite(ResourceLoader::load<Texture2D>(ART), WIDTH, ART_SPAN, ART_CENTRE);
    _jaws->set_name("Jaws");
    _jaws->set_texture_filter(Texture2D::FILTER_LINEAR);
    // The scale that fits the art to WIDTH is kept as the open pose. Each later pose is a multiple
    // of it, so repeated springs never build up drift.
    _open_scale = _jaws->get_scale();
    _plane->add_child(_jaws);
    add_child(_plane);
    _label = _add_hover_label(Vector2(0.0f, -LABEL_LIFT), LABEL_COLOR, true);
}

void Trap::_build_body() {
    // Creatures walk over it: only placement tests see its layer.
    _add_body_shape(LAYER_TRAPS, footprint());
    // Only the rules' side springs: a client's copy showing a wound of its own could kill a creature copy
    // out of step with the host.
    if (!Session::runs_rules(this)) return;
    _trigger = _add_trigger(std::make_shared<CircleShape2D>(static_cast<float>(TRIGGER_RADIUS)));
    // The result of `_offer` is dropped here; only `_rearm` needs to know whether the trap sprang.
    _trigger->body_entered.connect([this](Node2D* body) { _offer(body); }, this);
}

// A fresh trap reads "USES 3/3  READY" and one that has just sprung for the first time "USES 2/3
// 3.8s". With the countdown over and the trap not yet armed, there is no suffix.
String Trap::label_text() const {
    String suffix;
    if (_reset_left > 0.0)
        suffix = fmt::format("  {:.1f}s", _reset_left);
    else if (armed)
        suffix = "  READY";
    return fmt::format("USES {}/{}{}", uses_left, USES, suffix);
}

void Trap::_process(double delta) {
    // Runs on a client's copy too, so its countdown moves on between replicated values; the clamp
    // keeps it from going below zero.
    _reset_left = std::max(0.0, _reset_left - delta);
    _update_hover(_label, HOVER_REACH, label_text());
}

void Trap::_draw() {
    _draw_hovered_trigger(static_cast<float>(TRIGGER_RADIUS));
}

void Trap::play_built() {
    Node* host = _effects_host();
    Sfx::play(TRAP_RESET, host, get_global_position(), -2.0);
    CombatFx::dust(host, get_position(), DUST_AREA, 6);
    if (!_plane) return;
    // The entrance animates the plane and leaves the jaws alone, because the spring's timeline
    // drives the jaws' scale and may start while this is still playing.
    const Vector2 rest = _plane->get_scale();
    _plane->set_scale(rest * 1.25f);
    _plane->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.0f));
    if (std::shared_ptr<Tween> settle = _plane->create_tween()) {
        settle->set_parallel(true);
        settle->tween_property(_plane, "scale", rest, 0.25)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
        settle->tween_property(_plane, "modulate", Color(1.0f, 1.0f, 1.0f, 1.0f), 0.12);
    }
}

// The one gate to a spring. Zero health or a queued deletion refuses a trap that is already
// leaving, and a dead creature costs no use.
bool Trap::_offer(Node2D* body) {
    if (!armed || health <= 0 || is_queued_for_deletion() || !Session::runs_rules(this)) return false;
    auto* creature = dynamic_cast<NightmareSpider*>(body);
    if (!creature || creature->dead) return false;
    _spring(creature);
    return true;
}

void Trap::_spring(Node2D* body) {
    // The unchecked cast relies on `_offer` having tested the type; call this from nowhere else
    // without the same test.
    auto* creature = static_cast<NightmareSpider*>(body);
    // Disarmed before the creature is touched, so an offer arriving during the snare or the wound
    // is refused and one spring costs one use.
    armed = false;
    --uses_left;
    _reset_left = RESET_SECONDS;
    const Vector2 at = get_global_position();
    creature->snare(at, HOLD_SECONDS);
    // Whoever built it takes the credit; one who has left credits nobody.
    creature->receive_hazard(DAMAGE, UP, dynamic_cast<Player*>(builder.get()));
    Node* host = _effects_host();
    Sfx::play(TRAP_SNAP, host, at, 0.0);
    CombatFx::sparks(host, get_position(), 4.0, UP);
    CameraShake::shake(get_tree(), SNAP_TRAUMA);
    // An older timeline must not go on pulling at the jaws' scale beside the new one.
    if (_timeline) _timeline->kill();
    _timeline = create_tween();
    if (!_timeline) return;
    // On the physics tick clock, bound to the trap: a pause stops it and freeing the trap ends it.
    _timeline->set_process_mode(Tween::TWEEN_PROCESS_PHYSICS);
    if (_jaws) {
        _timeline->tween_property(_jaws, "scale", _open_scale * SHUT_SCALE, SHUT_SECONDS)
            ->set_trans(Tween::TRANS_QUAD)
            ->set_ease(Tween::EASE_IN);
        _timeline->tween_property(_jaws, "scale", _open_scale * SETTLED_SCALE, SETTLE_SECONDS)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
        // `parallel` ties the tint to the settling step before it; without it the tint would run
        // afterwards and delay the hold.
        _timeline->parallel()->tween_property(_jaws, "self_modulate", SHUT_TINT, SETTLE_SECONDS);
    } else {
        // Without jaws the same 0.17 s passes, so the rest of the cycle keeps its timing.
        _timeline->tween_interval(SHUT_SECONDS + SETTLE_SECONDS);
    }
    // This wait begins once the jaws have settled, so `_after_hold` comes 0.05 + 0.12 + 1.6 = 1.77
    // s after the spring.
    _timeline->tween_interval(HOLD_SECONDS);
    _timeline->tween_callback([this] { _after_hold(); });
}

void Trap::_after_hold() {
    // The last use is judged here and not in `_spring`, so the third creature is still held for
    // its full time before the trap goes.
    if (uses_left <= 0) {
        _wear_out();
        return;
    }
    _timeline = create_tween();
    if (!_timeline) return;
    _timeline->set_process_mode(Tween::TWEEN_PROCESS_PHYSICS);
    _timeline->tween_interval(REARM_SECONDS);
    _timeline->tween_callback(
        [this] { Sfx::play(TRAP_RESET, _effects_host(), get_global_position(), -6.0); });
    if (_jaws) {
        _timeline->tween_property(_jaws, "scale", _open_scale, OPEN_SECONDS)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
        _timeline->parallel()->tween_property(_jaws, "self_modulate", Color(1.0f, 1.0f, 1.0f), OPEN_SECONDS);
    } else {
        _timeline->tween_interval(OPEN_SECONDS);
    }
    _timeline->tween_callback([this] { _rearm(); });
}

// `body_entered` reports only arrivals, so a creature that stayed inside through the reset has to
// be looked up among the overlapping bodies.
void Trap::_rearm() {
    armed = true;
    if (!_trigger) return;
    // A creature still standing in the jaws is caught again at once; the first one offered is enough.
    for (Node2D* body : _trigger->get_overlapping_bodies())
        if (_offer(body)) return;
}

void Trap::_wear_out() {
    // Zero health marks the trap as gone, and `_offer` refuses from here on.
    health = 0;
    Node* host = _effects_host();
    Sfx::play(SPLINTER, host, get_global_position(), -6.0, 1.5);
    CombatFx::float_text(host, get_position() + Vector2(0.0f, -26.0f), "Trap worn out", WORN_TEXT, 12, 20.0);
    _remove(Vector2());
}

void Trap::_scatter(Vector2) {
    Node* host = _effects_host();
    CombatFx::sparks(host, get_position(), 3.0, UP);
    CombatFx::dust(host, get_position(), DUST_AREA, 8, DEBRIS_DUST);
    // Remains hung under the trap itself would be freed along with it, so they are made only when
    // another node hosts the effects.
    if (!_plane || host == this) return;
    // The jaws as they are, left lying where the trap was while they flatten and fade.
    auto* remains = new Node2D();
    remains->set_name("TrapRemains");
    remains->set_z_index(-1);
    remains->set_position(get_position());
    remains->set_scale(_plane->get_scale());
    if (_jaws) {
        auto* jaws = PropArt::sprite(_jaws->get_texture(), WIDTH, ART_SPAN, ART_CENTRE);
        jaws->set_texture_filter(Texture2D::FILTER_LINEAR);
        // Replaces the scale the art helper chose with the current pose, so a trap removed while
        // shut leaves shut jaws behind.
        jaws->set_scale(_jaws->get_scale());
        jaws->set_self_modulate(_jaws->get_self_modulate());
        remains->add_child(jaws);
    }
    host->add_child(remains);
    // Bound to the remains and not to the trap, so the fade outlives it: 0.2 + 0.3 + 0.9 = 1.4 s,
    // after which the remains free themselves.
    std::shared_ptr<Tween> fade = remains->create_tween();
    if (!fade) return;
    fade->tween_property(remains, "scale", Vector2(1.1f, 0.7f), 0.2);
    fade->tween_interval(0.3);
    fade->tween_property(remains, "modulate", Color(0.6f, 0.55f, 0.55f, 0.0f), 0.9);
    fade->tween_callback([remains] { remains->queue_free(); });
}
