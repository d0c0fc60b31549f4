#pragma once

#include "engine/core/color.h"
#include "engine/scene/node2d.h"

// The ring of three blade trails that turns around a sword slinger while Steel Whirl spins. A child of
// the spinning player, made and freed by the player's own presentation on every peer, so it is never
// sent. It only shows: the cuts are the skill's, with their own larger reach.
class SteelWhirlFx : public Node2D {
    QCLASS(SteelWhirlFx, Node2D)
public:
    // The drawn radius.
    static constexpr float REACH = 92.0f;
    static constexpr double TURNS_PER_SECOND = 2.6;
    static constexpr Color STEEL{0.93f, 0.95f, 1.0f};
    static constexpr int BLADES = 3;
    // The angular length of a blade's trail.
    static constexpr double SPAN = 1.5;

    // The ring's turn in radians, growing with every frame.
    double turn = 0.0;

    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;
};
