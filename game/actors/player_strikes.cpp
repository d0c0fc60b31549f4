// The blow: which targets a swing meets at its impact, how hard it lands, what each target answers, and
// how the answers are felt.

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/strike_target.h"
#include "game/audio/sfx.h"
#include "game/building/structure.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/services/groups.h"

namespace {

const StringName BOW("bow");
const StringName CAST("cast");
const StringName KILL("kill");
const StringName FELL("fell");
const StringName FLESH("flesh");
const StringName WOOD("wood");
const StringName DEFLECT("deflect");
const StringName HEAL_CUE("heal");

// The cast style's smite of light lands this share of the reach ahead.
constexpr double SMITE_AHEAD = 0.75;
constexpr double SMITE_RADIUS = 34.0;
constexpr Color SMITE_COLOR{0xff / 255.0f, 0xe7 / 255.0f, 0xa0 / 255.0f};
constexpr double SMITE_SPARK_LIFT = 14.0;
constexpr Vector2 SMITE_SPARK_RISE{0.0f, -16.0f};
constexpr double SMITE_DB = -8.0;
constexpr double SMITE_PITCH = 1.5;


std::vector<ObjectRef<Node>> snapshot(SceneTree* tree, const StringName& group) {
    // Blows take members out of their groups (and may end the Nightmare) while the strike walks them.
    std::vector<ObjectRef<Node>> members;
    for (Node* member : tree->get_nodes_in_group(group)) members.emplace_back(member);
    return members;
}

// In reach, and in front of the blow unless close enough to be struck whichever way it goes.
bool in_front(Vector2 offset, double reach, Vector2 direction) {
    const double d = offset.length();
    if (d > reach) return false;
    return d <= Player::POINT_BLANK || direction.dot(offset / static_cast<float>(d)) >= Player::FRONT_DOT;
}

}  // namespace

Node2D* Player::_live_target(Node* member) {
    if (!member || !member->is_inside_tree() || member->is_queued_for_deletion()) return nullptr;
    return dynamic_cast<Node2D*>(member);
}

const IdTable<Player::Impact> Player::IMPACTS{
        {KILL, {0.12, 0.6}},   {FELL, {0.1, 0.5}},     {FLESH, {0.075, 0.34}},
        {WOOD, {0.06, 0.24}}, {DEFLECT, {0.05, 0.2}},
};

Player::Impact Player::impact_for(const StringName& outcome) {
    const Impact* impact = IMPACTS.find(outcome);
    return impact ? *impact : Impact{};
}

double Player::hitstop_for(const StringName& outcome) {
    return impact_for(outcome).hitstop;
}

double Player::reach() const {
    return Items::tool(weapon ? weapon->get_equipped() : Items::FISTS).reach;
}

int64_t Player::tool_damage() const {
    const StringName& held = weapon ? weapon->get_equipped() : Items::FISTS;
    if (held != Items::FANGS) return Items::tool(held).damage;
    // The direwolf bites as hard as the best weapon of the knight's line in the pack, never below the
    // fangs' own.
    const int64_t fangs = Items::tool(Items::FANGS).damage;
    const Items::WeaponLine* line = Items::WEAPONS.find(role);
    if (!line) return fangs;
    for (auto it = line->rbegin(); it != line->rend(); ++it) {
        if (inventory->count(*it) <= 0) continue;
        const int64_t share = std::lround(FANGS_SHARE * Items::tool(*it).damage);
        return std::max(fangs, share);
    }
    return fangs;
}

double Player::damage_multiplier() const {
    double m = 1.0;
    if (_timed.empowered_remaining > 0.0) m *= PACT_MULTIPLIER;
    if (_timed.fury_remaining > 0.0) m *= FURY_DEALT;
    return m * (1.0 + boon_stats.might);
}

int64_t Player::melee_damage(Node* target) const {
    int64_t base = tool_damage() + level_damage_bonus;
    if (_bold_swing && target && target->is_class("NightmareSpider")) base += skill_base(BOLD_DAMAGE);
    return std::max<int64_t>(1, std::lround(static_cast<double>(base) * damage_multiplier()));
}

std::vector<Node2D*> Player::strike_targets(Vector2 direction) {
    std::vector<Node2D*> met;
    const Vector2 here = get_global_position();
    const double r = reach();
    for (const ObjectRef<Node>& ref : snapshot(get_tree(), Groups::MELEE_TARGETS)) {
        Node2D* target = _live_target(ref.get());
        if (!target || !in_front(target->get_global_position() - here, r, direction)) continue;
        if (_line_clear(target)) met.push_back(target);
    }
    return met;
}

void Player::_strike(Vector2 direction) {
    if (dead) return;
    const StringName& style = Items::tool(weapon ? weapon->get_equipped() : Items::FISTS).style;
    if (style == BOW) {
        if (_view.animation) {
            _view.animation->face(direction);
            _view.animation->play_shot();
        }
        if (!Session::runs_rules(this)) return;
        auto* arrow = new RangerArrow();
        arrow->gathers = true;
        _throw(arrow, direction, tool_damage() + level_damage_bonus);
        return;
    }
    if (style == CAST) _smite(direction);

    std::vector<StringName> outcomes;
    if (!Session::runs_rules(this)) {
        // Only the host's copy of this avatar lands the blow; here it is only felt.
        for (Node2D* target : strike_targets(direction)) outcomes.push_back(_predict(target));
        _feel(outcomes, direction);
        return;
    }
    const Vector2 here = get_global_position();
    const double r = reach();
    for (const ObjectRef<Node>& ref : snapshot(get_tree(), Groups::MELEE_TARGETS)) {
        // Checked one by one as the blows land: an earlier blow may already have taken this one away.
        Node2D* target = _live_target(ref.get());
        if (!target || !in_front(target->get_global_position() - here, r, direction)) continue;
        if (!_line_clear(target)) continue;
        auto* side = dynamic_cast<StrikeTarget*>(target);
        if (!side) continue;
        // The bold blow first staggers the creature it lands on.
        if (_bold_swing)
            if (auto* creature = dynamic_cast<NightmareSpider*>(target)) creature->daunt(BOLD_DAUNT);
        outcomes.push_back(side->receive_strike(melee_damage(target), this, direction));
    }
    _bold_swing = false;
    _repair_structures(direction, outcomes);
    if (weapon && weapon->get_equipped() == Items::FANGS &&
        std::any_of(outcomes.begin(), outcomes.end(), [](const StringName& o) { return o == FLESH || o == KILL; })) {
        // Once a strike, however many the bite draws blood from.
        heal(WOLF_BITE_HEAL + boon_stats.bite_heal);
    }
    _feel(outcomes, direction);
}

StringName Player::_predict(Node* target) const {
    if (const auto* creature = dynamic_cast<const NightmareSpider*>(target)) {
        const int64_t blow = std::max<int64_t>(
                1, std::lround(static_cast<double>(tool_damage() + level_damage_bonus) * damage_multiplier()));
        return creature->get_health() <= blow ? KILL : FLESH;
    }
    const Items::ToolRecord& tool = Items::tool(weapon ? weapon->get_equipped() : Items::FISTS);
    if (target->is_class("ChoppableTree") && tool.chop <= 0) return DEFLECT;
    if (target->is_class("Boulder") && tool.mine <= 0) return DEFLECT;
    return WOOD;
}

void Player::_repair_structures(Vector2 direction, std::vector<StringName>& outcomes) {
    const int64_t amount = Items::tool(weapon ? weapon->get_equipped() : Items::FISTS).repair;
    if (amount <= 0) return;
    const Vector2 here = get_global_position();
    // Mending needs no clear line: a hammer reaches a fence through the fence beside it.
    const double r = reach() + POINT_BLANK;
    for (const ObjectRef<Node>& ref : snapshot(get_tree(), Groups::STRUCTURES)) {
        auto* structure = dynamic_cast<Structure*>(_live_target(ref.get()));
        if (!structure || !in_front(structure->get_global_position() - here, r, direction)) continue;
        if (structure->repair(amount)) outcomes.push_back(WOOD);
    }
}

void Player::_feel(const std::vector<StringName>& outcomes, Vector2 direction) {
    Impact felt;
    for (const StringName& outcome : outcomes) {
        const Impact impact = impact_for(outcome);
        felt.hitstop = std::max(felt.hitstop, impact.hitstop);
        felt.trauma = std::max(felt.trauma, impact.trauma);
    }
    if (felt.hitstop <= 0.0) return;
    if (weapon) weapon->hold(felt.hitstop);
    if (!is_local()) return;
    CameraShake::shake(get_tree(), felt.trauma, direction);
}

void Player::_smite(Vector2 direction) {
    // Every peer makes the smite itself for the swings it runs, so none of it is sent on.
    Node* host = get_parent();
    if (!host) return;
    const Vector2 at = get_global_position() + direction * static_cast<float>(reach() * SMITE_AHEAD);
    CombatFx::Unmirrored local;
    CombatFx::pulse(host, at, SMITE_RADIUS, SMITE_COLOR);
    // Sparks fly back against the given direction: downward given, upward thrown.
    CombatFx::sparks(host, at + SMITE_SPARK_RISE, SMITE_SPARK_LIFT, Vector2(0.0f, 1.0f));
    Sfx::play(HEAL_CUE, weapon ? static_cast<Node*>(weapon) : this, at, SMITE_DB, SMITE_PITCH);
}
