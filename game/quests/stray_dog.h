#pragma once

#include <vector>

#include "game/items/cost.h"
#include "game/quests/follower.h"

// The thin stray found shivering at the cabin in the woods. Its guards must fall before anyone can reach
// it; patched up, it follows its rescuer home, wanders about the fire, lies down by its house and barks
// toward a coming swarm.
class StrayDog : public Follower {
    QCLASS(StrayDog, Follower)
public:
    static constexpr const char* FRAMES = "assets/generated/wolf/frames";
    static constexpr double HEIGHT = 52.0;
    static constexpr double HOP_DURATION = 0.36;
    static constexpr double STRIDE = 70.0;
    // On guests it keeps walking its figure from the position the host sends.
    static constexpr bool NET_LOCAL_PROCESS = true;
    static const Cost PATCH_COST;
    static constexpr double BARK_GAP = 1.4;
    static constexpr double WATCH_RANGE = 420.0;
    static constexpr Vector2 HOUSE_SPOT{-82.0f, 50.0f};
    static constexpr Color BARK_COLOR{1.0f, 0.85f, 0.6f};

    StrayDog();

    Signal<> patched;
    bool guards_cleared = false;

    bool can_interact() const override;
    void set_focused(bool focused) override;
    String interact_text() const override;
    void interact(Player* rescuer) override;

    // Bark toward `direction` (made a unit vector) for `seconds`, the first bark at once.
    void warn(Vector2 direction, double seconds);

    double get_warning_remaining() const { return _warning_remaining; }
    Vector2 get_warning_direction() const { return _warning_direction; }
    double get_rest_remaining() const { return _rest_remaining; }
    // The travel the last client frame handed the figure.
    Vector2 get_replica_travel() const { return _replica_travel; }

    void _enter_tree() override;
    void _physics_process(double delta) override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _wander(double delta);
    void _watch();
    void _bark();
    bool _standing() const;

    Vector2 _warning_direction{1.0f, 0.0f};
    double _warning_remaining = 0.0;
    double _bark_remaining = 0.0;
    double _shiver_clock = 0.0;
    double _wander_remaining = 0.0;
    double _rest_remaining = 0.0;
    double _hop_remaining = 0.0;
    Vector2 _last_seen;
    bool _seen = false;
    Vector2 _replica_travel;
};
