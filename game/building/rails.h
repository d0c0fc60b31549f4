#pragma once

#include "engine/scene/node2d.h"

// The two double rails of one span of a fence, drawn as planks stretched between its posts. It sits on
// the span's midpoint, so that it sorts among the actors by the span's ground line.
class Rails : public Node2D {
    QCLASS(Rails, Node2D)
public:
    // Heights of the upper and lower rail above the ground line, and the drawn thickness of a rail.
    static constexpr float TOPS[2] = {37.0f, 22.0f};
    static constexpr float THICKNESS = 6.9f;
    // Rails stop this far from a post's centre line.
    static constexpr float POST_HALF_WIDTH = 3.5f;

    // The span's midpoint raised half a pixel, where the part sits.
    Vector2 home;
    // The drawn ends, relative to `home`.
    Vector2 start;
    Vector2 end;

    Rails();
    // Lays the part between two post points of the fence.
    void setup(Vector2 from, Vector2 to);
    // A span seen end on: its rails are drawn as vertical bands.
    bool is_end_on() const { return _end_on; }

    void _draw() override;

private:
    bool _end_on = false;
};
