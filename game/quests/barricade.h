#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/physics/static_body2d.h"
#include "game/actors/strike_target.h"

class BarricadeWebs;

// The web that seals the Alchemist in her cabin: a solid obstacle that thins with every strike, whatever
// its damage, and gives way on the sixth. It waits locked outside the world until the quest opens it.
//
// The rules run on the host or in a solo game; a guest's barricade only draws the hits it is sent.
class Barricade : public StaticBody2D, public StrikeTarget {
    QCLASS(Barricade, StaticBody2D)
public:
    static constexpr int64_t HITS = 6;
    static constexpr Vector2 CENTRE{0.0f, -38.0f};
    static constexpr Vector2 REACH{50.0f, 58.0f};
    static constexpr int SPOKES = 11;
    static constexpr int RINGS = 4;
    static constexpr Color SILK{0.93f, 0.92f, 0.98f, 1.0f};
    static inline const String HINT{"Break the webs to free her"};
    static constexpr Vector2 BODY{70.0f, 34.0f};
    static constexpr double SHAKE_SECONDS = 0.2;

    // What the web shows after `hits` strikes: the spokes and rings drawn, and whether the rings close.
    struct Shape {
        int spokes = 0;
        int rings = 0;
        bool closed = false;
    };
    static Shape shape_for(int64_t hits);

    Barricade();

    Signal<> broken;

    // Strikes taken, 0 to HITS; replicated and saved. A value from outside is held to that range.
    int64_t get_hits() const { return _hits; }
    void set_hits(int64_t hits);
    bool locked = true;

    Rect2 aim_box() const override;
    StringName receive_strike(int64_t damage, Player* source, Vector2 direction) override;

    BarricadeWebs* get_webs() const { return _webs; }
    double get_shake_remaining() const { return _shake_remaining; }

    void _ready() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _give_way();

    int64_t _hits = 0;
    double _shake_remaining = 0.0;
    BarricadeWebs* _webs = nullptr;
};
