#pragma once

#include <functional>
#include <vector>

#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "game/actors/player.h"

// What each calling's skills do once a cast has passed the slot machinery: the cast-time part, which
// every peer that runs the cast plays (the figure's action, the caster's own timers, a dash), and the
// host part, which only the peer that simulates the world runs (rings, sounds, damage, heals, what is
// thrown). Never instantiated: one table of steps per skill id, reaching into the caster it acts for.
// The ranger's, engineer's and cleric's steps are in player_skill_casts.cpp, the berserker's, wild
// knight's and sword slinger's in player_skill_casts_melee.cpp.
class PlayerSkillCasts {
public:
    PlayerSkillCasts() = delete;

    // A skill's own steps toward a point, `toward` being the unit vector from the caster to it (its
    // facing at its own position); the host part runs only when `host` holds. A skill without steps
    // here does nothing of its own.
    static void run(Player& caster, const StringName& skill, Vector2 point, Vector2 toward, bool host);

    // Where an aimed ground skill lands: the point, or the point at most `range` along the line to it.
    static Vector2 landing(Vector2 from, Vector2 point, double range);
    // The way a blow from a centre pushes what it strikes; straight up for one standing on the centre.
    static Vector2 away(Vector2 centre, Vector2 at, Vector2 on_centre = Vector2(0.0f, -1.0f));
    // Sets the caster darting along a unit direction (Wind Dash, Divine Charge): movement runs it.
    static void dash(Player& caster, Vector2 direction, double speed, double seconds);
    // The timed states that a cast starts on its caster and its allies, the skills being the player's own
    // rules.
    static Player::TimedStates& timed(Player& player);

    // The berserker's eruption and the sword slinger's cut while spinning, as the player's own rules
    // call them.
    static void crimson_judgment(Player& player);
    static void whirl_cut(Player& player);
    // Steel Whirl's wait before its next cut, and a slot's cooldown cut by half (a judged kill's refund).
    static double& whirl_wait(Player& player);
    static void halve_cooldown(Player& player, int64_t slot);

    // One cast as its steps see it.
    struct Cast {
        Player& caster;
        Vector2 point;
        Vector2 toward;
        Node* host() const { return caster.get_parent(); }
        Vector2 at() const { return caster.get_global_position(); }
    };
    // A skill's own steps: the cast-time part, and the host part (either may be missing).
    struct Steps {
        StringName skill;
        std::function<void(const Cast&)> cast_time;
        std::function<void(const Cast&)> host;
    };

private:
    static const std::vector<Steps>& _melee_steps();
};
