#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/scene/node2d.h"

class Player;

// The engineer's lobbed bomb: it glides from where it was thrown to its landing point, its lob drawn
// only, ticks a moment with a quickening light, and bursts over every creature near it. It moves and
// bursts only where the world is simulated; a guest's copy is placed and redrawn by replication, and the
// burst's effects reach guests as the host's mirrored effects.
class SpikeBomb : public Node2D {
    QCLASS(SpikeBomb, Node2D)
public:
    static constexpr const char* SCRIPT = "scripts/actors/spike_bomb";
    static constexpr int64_t DAMAGE = 45;
    // The burst's reach; it does not grow with the thrower's level.
    static constexpr double RADIUS = 85.0;
    static constexpr double FLIGHT = 0.45;
    static constexpr double FUSE = 0.4;
    // Height of the drawn lob.
    static constexpr double ARC = 34.0;
    // The thrower shortens a throw to this.
    static constexpr double RANGE = 260.0;
    static constexpr int Z_INDEX = 5;

    SpikeBomb();

    // Replicated; a value no bomb could carry (not finite, a negative damage or time) is refused and the
    // old one kept.
    Vector2 get_target() const { return _target; }
    void set_target(Vector2 value);
    int64_t get_damage() const { return _damage; }
    void set_damage(int64_t value);
    double get_elapsed() const { return _elapsed; }
    void set_elapsed(double value);

    // The player credited with what the burst hurts and kills; a credit that has gone counts as none.
    ObjectRef<Player> credit;

    // Where it was when it entered the world, the start of its glide.
    Vector2 origin() const { return _origin; }
    bool has_burst() const { return _burst_done; }

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;
    void _draw() override;

private:
    void _burst();

    Vector2 _target;
    int64_t _damage = DAMAGE;
    double _elapsed = 0.0;
    Vector2 _origin;
    bool _burst_done = false;
};
