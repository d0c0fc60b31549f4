#pragma once

#include "engine/core/object.h"
#include "engine/scene/node2d.h"

class Player;

// Where a turret would stand and which lane it would watch, shown at the pointer while its player holds
// the turret armed: the lane, a round foot and an arrow along the bearing. Every player carries one; it
// shows only for the player this peer plays, and only while that player could place a turret.
class TurretPlacement : public Node2D {
    QCLASS(TurretPlacement, Node2D)
public:
    static constexpr int Z_INDEX = 10;
    static constexpr double FOOT_RADIUS = 32.0;
    static constexpr double INNER_RADIUS = 27.0;
    static constexpr double ARROW_LENGTH = 30.0;
    static constexpr double HEAD_LENGTH = 10.0;
    static constexpr double HEAD_HALF_WIDTH = 7.0;
    static constexpr Color LANE_FILL{1.0f, 0.75f, 0.35f, 0.07f};
    static constexpr Color LANE_EDGE{1.0f, 0.8f, 0.45f, 0.3f};
    static constexpr Color FOOT_FILL{0.4f, 0.8f, 1.0f, 0.09f};
    static constexpr Color FOOT_RING{0.55f, 0.86f, 1.0f, 0.85f};
    static constexpr Color FOOT_INNER{0.55f, 0.86f, 1.0f, 0.25f};
    static constexpr Color ARROW{0.75f, 0.93f, 1.0f, 0.95f};
    static constexpr Color DOT{0.75f, 0.93f, 1.0f, 0.85f};

    TurretPlacement();

    ObjectRef<Player> player;

    // Whether the preview shows now, for its player as it stands.
    bool wanted() const;

    void _ready() override;
    void _process(double delta) override;
    void _draw() override;
};
