#pragma once

#include "engine/scene/node2d.h"

// A small ring that shrinks and fades where a move was ordered, then frees itself.
class MoveMarker : public Node2D {
    QCLASS(MoveMarker, Node2D)
public:
    static constexpr double SECONDS = 0.55;
    static constexpr Color RING = Color::hex_rgb(0xd7b777);
    static constexpr Color DOT = Color::hex_rgb(0xf3dfae);

    MoveMarker();

    // Seconds since it was placed, in game time.
    double elapsed = 0.0;

    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;
};
