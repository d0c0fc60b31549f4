#pragma once

#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/scene/node2d.h"

class Player;

// The engineer's fan of turret shots: three quick salvos of five shots each, all from one muzzle point
// ahead of where it was placed. It draws nothing and is never sent to guests; its shots are. It runs only
// where the world is simulated and frees itself once its last salvo is out.
class EngineerVolley : public Node2D {
    QCLASS(EngineerVolley, Node2D)
public:
    static constexpr const char* SCRIPT = "scripts/actors/engineer_volley";
    static constexpr int SALVO_COUNT = 3;
    static constexpr double SALVO_INTERVAL = 0.09;
    static constexpr std::array<double, 5> FAN_ANGLES{-0.42, -0.21, 0.0, 0.21, 0.42};
    static constexpr double RANGE = 270.0;
    static constexpr double MUZZLE_DISTANCE = 28.0;
    static constexpr int Z_INDEX = 5;

    EngineerVolley();

    // Launch fields, set before it enters the world.
    Vector2 direction{1.0f, 0.0f};
    ObjectRef<Player> credit;
    int64_t damage = 8;

    int salvos_fired() const { return _salvos; }

    void _ready() override;
    void _physics_process(double delta) override;

private:
    void _fire_salvo();

    double _elapsed = 0.0;
    double _next = 0.0;
    int _salvos = 0;
};
