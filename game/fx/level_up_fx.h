#pragma once

#include "engine/scene/node2d.h"

// The celebration on a player whose level rose: a rising column of golden light, a golden glow, a
// fountain of sparks and three golden rings spreading over the ground. A child of the player, so it moves
// with them and goes with them; every peer shows it for itself, so it is never mirrored. The name plate
// over each player starts it when its player's level rises by one or two while alive.
class LevelUpFx : public Node2D {
    QCLASS(LevelUpFx, Node2D)
public:
    static constexpr double SECONDS = 1.5;
    static constexpr Color GOLD{1.0f, 0.82f, 0.4f};
    static constexpr double RINGS[3] = {0.0, 0.18, 0.36};
    static constexpr float RING_REACH = 96.0f;
    // Each ring spreads for this long after its delay.
    static constexpr double RING_SECONDS = 0.75;
    static constexpr const char* GLOW_TEXTURE = "assets/lighting/soft_light";

    // Starts the effect on `player`, at its feet.
    static LevelUpFx* play(Node* player);

    // Seconds since the effect started, in game time.
    double elapsed = 0.0;

    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;

private:
    void _build();
    bool _built = false;
};
