// Health, falling and revival: bites and globs with the defences and the grace after a hit, webs, the
// Entity's devouring, regeneration, healing, the fall in solo play and in co-op, parking a lost guest,
// rising again, and the search for the nearest living player.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/actors/interactable.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/audio/sfx.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/network/acting_peer_scope.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/groups.h"
#include "game/services/services.h"
#include "game/ui/ui_style.h"

namespace {

const StringName BITE("bite");
const StringName ENTITY("entity");
const StringName RECOIL("recoil");
const StringName FLESH("flesh");
const StringName ENTITY_DEATH("entity_death");
const String WEBBED("Webbed");
const Vector2 TEXT_ABOVE(0.0f, -70.0f);

constexpr double HURT_TRAUMA = 0.38;
const Color HURT_TINT(1.9f, 0.45f, 0.45f);
constexpr double HURT_FADE = 0.32;
constexpr double RECOIL_SECONDS = 0.35;
constexpr double WEB_ROOT = 0.5;
constexpr double WEB_SLOW = 0.5;
// Tint for a figure with a painted death; FALLEN_TINT is for one that topples instead.
const Color DEATH_TINT(0.7f, 0.55f, 0.58f);
constexpr double DEATH_TINT_SECONDS = 1.2;
const Color FALLEN_TINT(0.55f, 0.3f, 0.32f);
constexpr double FALL_SECONDS = 0.45;
constexpr double FALLEN_TINT_SECONDS = 0.8;
// The x part is mirrored when the figure falls to the left.
const Vector2 FALL_SHIFT(10.0f, -6.0f);
const Color RISING_TINT(2.0f, 1.7f, 1.1f);
constexpr double RISING_SECONDS = 0.8;
const Color WHITE(1.0f, 1.0f, 1.0f);

// A reduction that cancels out (fury against stoneskin, say) must still count as none, or a bite of 10
// would be rounded through the multiplier for nothing.
constexpr double UNCHANGED_TOLERANCE = 1e-9;

// No session at all counts as solo play.
bool playing_coop(const Session* session) {
    return session && session->playing;
}

}  // namespace

// The share of damage that kills take off, used by damage_taken. It grows in whole steps, one per
// COURAGE_KILLS, and stops at COURAGE_MOST. A negative kill count is read as none.
double Player::courage() const {
    if (PlayerClass::canonical(role) != PlayerClass::SWORD_SLINGER) return 0.0;
    const double steps = std::floor(static_cast<double>(std::max<int64_t>(kills, 0) / COURAGE_KILLS));
    return std::min(COURAGE_MOST, steps * COURAGE_STEP);
}

// The factor a blow is multiplied by, 1.0 meaning unchanged. Effects multiply rather than add, so
// two that each take off a fifth leave 0.64, not 0.6, and the order of the lines does not matter.
double Player::damage_taken() const {
    double taken = 1.0;
    if (_timed.defensive_forge_remaining > 0.0) taken *= 1.0 - FORGE_REDUCTION;
    if (_timed.stoneskin_remaining > 0.0) taken *= STONESKIN_TAKEN;
    if (_timed.iron_courage_remaining > 0.0) taken *= IRON_COURAGE_TAKEN;
    taken *= 1.0 - courage();
    if (_timed.fury_remaining > 0.0) taken *= FURY_TAKEN;
    return taken;
}

// Returns false, with nothing changed, when the blow is refused, and true when it landed. Grace,
// death and evasion are all asked before any state is touched.
bool Player::receive_hit(Vector2 direction, Node* /*source*/, int64_t damage) {
    // A dash dodges for the tick it ran in even when the controls locked during it.
    const bool evading = _evading_this_tick || (!_controls_locked && (_dash_time > 0.0 || _roll_time > 0.0));
    if (_hurt_grace > 0.0 || dead || evading) return false;
    // Each landed blow opens a new grace, restarts the wait for regeneration and drops the
    // fraction of a point gathered so far.
    _hurt_grace = HURT_GRACE;
    _since_hurt = 0.0;
    _regen = 0.0;

    // A changed blow is rounded but never below 1: damage 3 at a factor of 0.1 gives 0.3, which
    // rounds to 0 and is raised to 1.
    const double taken = damage_taken();
    const int64_t applied = std::abs(taken - 1.0) <= UNCHANGED_TOLERANCE
                                ? damage
                                : std::max<int64_t>(1, std::lround(static_cast<double>(damage) * taken));
    // While the last stand runs, health stops at 1: a blow of 20 against 5 health leaves 1, so the
    // death branch below is not reached.
    const int64_t floor = _timed.last_stand_remaining > 0.0 ? 1 : 0;
    health = std::max(floor, health - applied);
    health_changed.emit(health, max_health);

    Sfx::play(FLESH, this, get_global_position(), -1.0, 0.7);
    // The hurt is shown before _die runs, because _die stops the flash that this call starts.
    present_hurt(direction);
    if (Session* session = Services::session(get_tree())) session->player_hurt(this, direction);

    // Death comes first, so the judgment answers only a blow that was survived. Multiplying by 3
    // avoids a rounded third: of 100 maximum, 33 health triggers it (99) and 34 does not (102).
    if (health <= 0) {
        killed_by = BITE;
        _die(direction);
    } else if (Session::runs_rules(this) && PlayerClass::canonical(role) == PlayerClass::BERSERKER &&
               crimson_recharge <= 0.0 && health * 3 <= max_health) {
        _crimson_judgment();
    }
    return true;
}

// Ends the fade where it stands. The colour is not put back here, so whoever calls this decides
// what the figure looks like next.
void Player::_stop_hurt_flash() {
    if (_hurt_flash) _hurt_flash->kill();
    _hurt_flash.reset();
}

// Knockback, camera shake and the hurt signal belong to the peer whose own player was struck; the
// flash is shown on any figure that has an animation. A second blow during the fade starts it over
// from the full tint.
void Player::present_hurt(Vector2 direction) {
    if (is_local()) {
        velocity += direction.normalized() * static_cast<float>(HURT_KNOCKBACK);
        CameraShake::shake(get_tree(), HURT_TRAUMA, direction);
        hurt.emit(direction);
    }
    _stop_hurt_flash();
    if (!_view.animation) return;
    // The tween is given only its end colour, so the tint set here is where the fade begins.
    _view.animation->set_modulate(HURT_TINT);
    _hurt_flash = _view.animation->create_tween();
    if (!_hurt_flash) return;
    _hurt_flash->tween_property(_view.animation, "modulate", WHITE, HURT_FADE)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_OUT);
}

// Cuts a hop and a dash short and stops the player dead. The timers are set, not added to, so a
// second web restarts them instead of stacking. While web_remaining runs, jump() refuses.
void Player::apply_web() {
    if (dead) return;
    _timed.jump_remaining = 0.0;
    _timed.web_remaining = WEB_ROOT;
    _timed.web_slow_remaining = WEB_SLOW;
    _dash_time = 0.0;
    velocity = Vector2();
    CombatFx::float_text(get_parent(), get_global_position() + TEXT_ABOVE, WEBBED, WHITE, 12, 14.0);
}

// Kills outright: neither the grace, a dash nor the last stand is asked, since health is set to 0
// directly instead of going through receive_hit. Only a player already dead is passed over.
void Player::devour(Vector2 from) {
    if (dead) return;
    killed_by = ENTITY;
    {
        // The guest whose avatar was taken hears it, not the host.
        Session* session = get_role() == Role::REMOTE_CONTROLLED ? Services::session(get_tree()) : nullptr;
        ActingPeerScope acting(session, network_id);
        Sfx::play_ui(ENTITY_DEATH, this, 0.0, 1.0, 0.0);
    }
    health = 0;
    health_changed.emit(health, max_health);
    const Vector2 toward = (get_global_position() - from).normalized();
    hurt.emit(toward);
    _die(toward);
}

// Only what fits under the maximum is given and shown: 20 points at 95 of 100 mend 5 and float
// "+5". At full health, or for an amount of zero or less, nothing is changed or emitted.
void Player::heal(int64_t amount) {
    if (dead) return;
    const int64_t mended = std::min(amount, max_health - health);
    if (mended <= 0) return;
    health += mended;
    health_changed.emit(health, max_health);
    CombatFx::float_text(get_parent(), get_global_position() + TEXT_ABOVE, fmt::format("+{}", mended),
                         UiStyle::GOOD, 16, 26.0);
}

void Player::_regenerate(double delta) {
    if (!Session::runs_rules(this)) return;
    // Counted before the early returns, so time spent at full health or under a speed potion still
    // counts towards the delays.
    _since_hurt += delta;
    const StringName calling = PlayerClass::canonical(role);
    const bool devoted = calling == PlayerClass::CLERIC;
    const bool unbroken = calling == PlayerClass::SWORD_SLINGER && _since_hurt >= UNBROKEN_DELAY;
    if (_timed.speed_potion_remaining > 0.0 || health >= max_health || _since_hurt < REGEN_DELAY) return;
    const DimensionManager* realms = is_inside_tree() ? Services::dimension_manager(get_tree()) : nullptr;
    const bool nightmare = realms && realms->current_realm() == DimensionManager::NIGHTMARE;
    // In the nightmare realm only a cleric regenerates, or a sword slinger unhurt for
    // UNBROKEN_DELAY.
    if (nightmare && !devoted && !unbroken) return;
    // Health is whole points, so fractions gather here between ticks. A sum of 2.3 mends 2 and
    // carries 0.3 on.
    _regen += REGEN_RATE * (devoted ? DEVOTION_REGEN : 1.0) * (1.0 + boon_stats.regen) * delta;
    if (_regen < 1.0) return;
    const double whole = std::floor(_regen);
    _regen -= whole;
    health = std::min(max_health, health + static_cast<int64_t>(whole));
    health_changed.emit(health, max_health);
}

// The shared end of receive_hit and devour, which check that the player still lives and set
// killed_by before calling. It first clears what a living body carries, then takes one of several
// endings: hidden in co-op, no figure, a painted death, or a topple. Each ending emits died once,
// as its last step.
void Player::_die(Vector2 direction) {
    dead = true;
    _timed.jump_remaining = 0.0;
    _timed.speed_potion_remaining = 0.0;
    _timed.stoneskin_remaining = 0.0;
    _timed.mending_remaining = 0.0;
    _timed.fury_remaining = 0.0;
    _timed.bold_remaining = 0.0;
    _timed.whirl_remaining = 0.0;
    _timed.iron_courage_remaining = 0.0;
    _timed.last_stand_remaining = 0.0;

    // The hop's lift leaves the weapon with the body that falls.
    if (weapon) weapon->set_position(Vector2(weapon->get_position().x, 0.0f));
    // The hop was cut off above, so its shadow is set back to the resting size here.
    if (_view.shadow)
        _view.shadow->set_scale(Vector2(static_cast<float>(SHADOW_REST), static_cast<float>(SHADOW_REST)));
    _buffered = false;

    // Outside the group the fallen are no longer found by nearest_alive; present_revive adds them
    // again.
    remove_from_group(Groups::PLAYER);

    if (is_local()) {
        // The highlight has to go while focus still points at the target.
        if (auto* target = dynamic_cast<Interactable*>(focus.get())) target->set_focused(false);
        focus = ObjectRef<Node>();
        focus_changed.emit(nullptr);
    }

    // The recoil is only a filler: it does not interrupt an action or a swing already showing.
    if (_view.animation && _view.animation->get_action_remaining() <= 0.0 &&
        _view.animation->has_action(RECOIL) && !(weapon && weapon->is_swinging()))
        _view.animation->play_action(RECOIL, RECOIL_SECONDS);
    // The flash and the death tween both write modulate. A flash left running would pull the tint
    // back to white.
    _stop_hurt_flash();
    if (_body_tween) _body_tween->kill();
    _body_tween.reset();

    Session* session = is_inside_tree() ? Services::session(get_tree()) : nullptr;
    // In co-op the body is hidden instead of animated, and only the peer that runs the rules
    // leaves the cross and the piles, so they are not made twice.
    if (playing_coop(session)) {
        set_visible(false);
        _armed = StringName();
        if (Session::runs_rules(this)) _leave_grave_cross();
        died.emit();
        return;
    }

    if (!_view.animation) {
        died.emit();
        return;
    }
    // Any turn or stretch left from the interrupted movement is undone, so the death starts from
    // an upright figure.
    _view.animation->set_rotation(0.0);
    _view.animation->set_pose_scale(Vector2(1.0f, 1.0f));
    if (_view.animation->play_death()) {
        _body_tween = _view.animation->create_tween();
        if (_body_tween)
            _body_tween->tween_property(_view.animation, "modulate", DEATH_TINT, DEATH_TINT_SECONDS);
        died.emit();
        return;
    }
    // A figure without a painted death topples to the side the blow pushed it.
    const float side = direction.x < 0.0f ? -1.0f : 1.0f;
    // Parallel, so that turn, shift and tint start together. A blow with negative x gives side -1:
    // a quarter turn to the left and a shift of (-10, -6). A blow without any x falls to the
    // right.
    _body_tween = _view.animation->create_tween();
    if (_body_tween) {
        _body_tween->set_parallel(true);
        _body_tween->tween_property(_view.animation, "rotation", side * Math::PI / 2.0, FALL_SECONDS)
            ->set_trans(Tween::TRANS_BOUNCE)
            ->set_ease(Tween::EASE_OUT);
        _body_tween
            ->tween_property(_view.animation, "position", Vector2(side * FALL_SHIFT.x, FALL_SHIFT.y),
                             FALL_SECONDS)
            ->set_trans(Tween::TRANS_BOUNCE)
            ->set_ease(Tween::EASE_OUT);
        _body_tween->tween_property(_view.animation, "modulate", FALLEN_TINT, FALLEN_TINT_SECONDS);
    }
    died.emit();
}

// Runs only from _die in co-op. The two makers are independent: without cross_maker the piles are
// still dropped, and without pile_maker the items stay in the pack.
void Player::_leave_grave_cross() {
    Node* beside = get_parent();
    if (!beside) return;
    // The cross where the player fell, for companions to light.
    if (cross_maker) {
        Node2D* cross = cross_maker(network_id);
        beside->add_child(cross);
        cross->set_global_position(get_global_position());
    }
    if (!pile_maker) return;
    // What the companions need to light the cross, and what would mend the fallen, stays on the ground
    // where they fell.
    const std::pair<StringName, Vector2> drops[] = {{Items::CANDLE, CANDLE_DROP},
                                                    {Items::MUSHROOM, MUSHROOM_DROP}};
    bool dropped = false;
    for (const auto& [item, offset] : drops) {
        // The whole stock of the item is taken out, and the pile gets the number that remove
        // reports, so the ground holds what the pack lost. Nothing carried means no pile.
        const int carried = inventory->remove(item, inventory->count(item));
        if (carried <= 0) continue;
        Node2D* pile = pile_maker(item, carried, true);
        beside->add_child(pile);
        pile->set_global_position(get_global_position() + offset);
        dropped = true;
    }
    if (dropped) _sync_held();
}

// Takes a player out of play without a death: no died signal, cross, piles or change of health.
// Because dead is set, revive can bring the player back.
void Player::park() {
    dead = true;
    set_visible(false);
    _timed.jump_remaining = 0.0;
    _armed = StringName();
    _buffered = false;
    // The avatar is driven by the last input received, so a stale move or held swing must not
    // remain.
    net_input.network_move = Vector2();
    net_input.network_swing = false;
    net_input.network_sprint = false;
    _reports.clear();
    remove_from_group(Groups::PLAYER);
    focus = ObjectRef<Node>();
}

// Does nothing for the living, so a repeated call cannot reset health. The state is complete
// before present_revive announces it.
void Player::revive(Vector2 at) {
    if (!dead) return;
    dead = false;
    killed_by = StringName();
    // Half the maximum, rounded up: a player of 115 rises with 58.
    health = max_health / 2 + max_health % 2;
    // The risen cannot be hit until this grace runs out.
    _hurt_grace = REVIVE_GRACE;
    _since_hurt = 0.0;
    // The risen must not be drawn sliding over from where they fell.
    teleport(at);
    present_revive();
}

// The visible half of rising. It clears dead itself and leaves health alone, so it does not depend
// on revive having run first.
void Player::present_revive() {
    dead = false;
    set_visible(true);
    add_to_group(Groups::PLAYER);
    // The death tween may still be turning or tinting the figure and would undo the reset below.
    if (_body_tween) _body_tween->kill();
    _body_tween.reset();
    if (_view.animation) {
        _view.animation->rise();
        _view.animation->set_rotation(0.0);
        _view.animation->set_position(Vector2());
        _view.animation->set_modulate(RISING_TINT);
        _body_tween = _view.animation->create_tween();
        if (_body_tween)
            _body_tween->tween_property(_view.animation, "modulate", WHITE, RISING_SECONDS)
                ->set_trans(Tween::TRANS_QUAD)
                ->set_ease(Tween::EASE_OUT);
    }
    health_changed.emit(health, max_health);
    revived.emit();
}

// Null when the origin is outside the tree or nobody lives. The origin is not left out: a living
// player in the group who asks finds themselves at distance 0. Squared distances order the same as
// real ones and need no root.
Player* Player::nearest_alive(const Node2D* origin) {
    if (!origin || !origin->is_inside_tree()) return nullptr;
    const Vector2 here = origin->get_global_position();
    Player* best = nullptr;
    float best_distance = std::numeric_limits<float>::infinity();
    // Strictly nearer replaces, so of two at the same distance the earlier in the group is taken.
    for (Node* node : origin->get_tree()->get_nodes_in_group(Groups::PLAYER)) {
        auto* player = dynamic_cast<Player*>(node);
        if (!player || player->dead || player->is_queued_for_deletion()) continue;
        const float d = here.distance_squared_to(player->get_global_position());
        if (!best || d < best_distance) {
            best = player;
            best_distance = d;
        }
    }
    return best;
}
