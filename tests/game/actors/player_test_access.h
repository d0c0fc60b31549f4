#pragma once

#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"

// The tests reach the player's private timers and state the way its own skills and swing do.
class PlayerTestAccess {
public:
    static double& dash_time(Player& p) { return p._dash_time; }
    static Vector2& aim_direction(Player& p) { return p._aim_direction; }
    static bool evading(const Player& p) { return p._evading_this_tick; }
    static bool& buffered(Player& p) { return p._buffered; }
    static bool& swing_release_required(Player& p) { return p._swing_release_required; }
    static Sprite2D* aura(const Player& p) { return p._view.aura; }
    static void add_report(Player& p) { p._reports.push_back({}); }
    static size_t reports(const Player& p) { return p._reports.size(); }
    // The state the player alone writes in play, set up by the tests as its own rules would leave it.
    static Player::TimedStates& timed(Player& p) { return p._timed; }
    static Player::Motion& motion(Player& p) { return p._motion; }
    static Player::NetState& net_state(Player& p) { return p._net; }
    static std::map<int64_t, double>& cooldowns(Player& p) { return p._cooldowns; }
    static const std::map<int64_t, Vector2>& history(const Player& p) { return p._history; }
    static double& roll_time(Player& p) { return p._roll_time; }
};
