// Experience and levels, the boons a player brings into a run, and the two calling rules the player
// answers for gathering and building.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/fx/combat_fx.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/groups.h"
#include "game/services/services.h"

int64_t Player::experience_for(int64_t level) {
    const int64_t steps = std::clamp<int64_t>(level, 1, MAX_LEVEL) - 1;
    // Each level costs LEVEL_COST_GROWTH more than the one before it.
    return LEVEL_COST * steps + LEVEL_COST_GROWTH * steps * (steps - 1) / 2;
}

int64_t Player::level_for(int64_t total) {
    int64_t reached = 1;
    while (reached < MAX_LEVEL && total >= experience_for(reached + 1)) ++reached;
    return reached;
}

String Player::level_up_text(int64_t reached) {
    return reached >= MAX_LEVEL ? fmt::format("LEVEL {}  (MAX)", reached)
                                : fmt::format("LEVEL {}  +health  +damage", reached);
}

void Player::apply_level() {
    level = level_for(experience);
    level_damage_bonus = (level - 1) * LEVEL_DAMAGE + boon_stats.damage;
    max_health = BASE_HEALTH + (level - 1) * LEVEL_HEALTH + boon_stats.health;
    health = std::min(health, max_health);
}

void Player::add_experience(int64_t amount) {
    // Experience only grows during a run; guests are sent the totals.
    if (!Session::runs_rules(this) || amount < 0) return;
    const int64_t before = level;
    experience += std::lround(static_cast<double>(amount) * (1.0 + boon_stats.experience));
    apply_level();
    for (int64_t gained = before; gained < level; ++gained) {
        health = std::min(max_health, health + LEVEL_UP_HEALTH);
        health_changed.emit(health, max_health);
        // Every text names the level now reached, however many were crossed at once.
        CombatFx::float_text(get_parent(), get_global_position() + Vector2(0.0f, -124.0f),
                             level_up_text(level), CombatFx::EXPERIENCE, 16, 30.0);
    }
    experience_changed.emit(experience);
}

void Player::earn_kill_experience(int64_t amount) {
    if (!Session::runs_rules(this)) return;
    add_experience(amount);
    const Session* session = Services::session(get_tree());
    if (!session || !session->playing) return;
    const Vector2 here = get_global_position();
    constexpr double SHARE_SQUARED = SHARE_RADIUS * SHARE_RADIUS;
    // Taken before anyone gains, so nothing a gain sets off changes who shares.
    std::vector<Player*> companions;
    for (Node* node : get_tree()->get_nodes_in_group(Groups::PLAYER)) {
        auto* other = dynamic_cast<Player*>(node);
        if (!other || other == this || other->dead) continue;
        if (here.distance_squared_to(other->get_global_position()) <= SHARE_SQUARED)
            companions.push_back(other);
    }
    // Each with its own boons.
    for (Player* other : companions) other->add_experience(amount);
}

void Player::take_boons(const std::vector<StringName>& ids) {
    Array list;
    for (const StringName& id : ids) list.push_back(Variant(id));
    take_boons(Variant(list));
}

void Player::take_boons(const Variant& ids) {
    boons = Boons::sanitized(ids);
    boon_stats = Boons::stats(boons);
    // Every call starts again from the speed before any boon, so taking boons twice never compounds.
    if (_base_speed < 0.0) _base_speed = _tuning.max_speed;
    _tuning.max_speed = _base_speed * (1.0 + boon_stats.speed);
    apply_level();
    health = max_health;
    health_changed.emit(health, max_health);
}

void Player::grant_boon_items() {
    for (const Cost::Entry& entry : Boons::items(boons)) inventory->add(entry.id, entry.count);
    const Items::WeaponLine* line = Items::WEAPONS.find(PlayerClass::canonical(role));
    for (int temper = Boons::tempers(boons); temper > 0 && line; --temper) {
        // The first weapon of the line that is carried goes one tier up.
        for (size_t tier = 0; tier + 1 < line->size(); ++tier) {
            if (inventory->count((*line)[tier]) <= 0) continue;
            inventory->replace((*line)[tier], (*line)[tier + 1]);
            break;
        }
    }
    _sync_held();
}

int64_t Player::gathered(const StringName& item, int64_t amount) const {
    const auto bounded = static_cast<int>(std::clamp<int64_t>(amount, 0, std::numeric_limits<int>::max()));
    int64_t yielded = PlayerClass::gathered(role, item, bounded);
    if (yielded > 0 && (item == Items::WOOD || item == Items::BONE)) yielded += boon_stats.gather;
    return yielded;
}

Cost Player::build_cost(const Cost& cost) const {
    return PlayerClass::build_cost(role, cost);
}
