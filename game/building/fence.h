#pragma once

#include <array>

#include "game/building/structure.h"

// A short stretch of fence of three posts and two rails: the one solid structure. Players, creatures and
// their shots cannot pass it, creatures cannot see through it, and the wave's routes go around it. It
// turns through four facings, and build mode lays it in lines.
// Gap: the posts and rails, the pick along the rails, the posts rising when built and the falling planks
// come with the fences' own build.
class Fence : public Structure {
    QCLASS(Fence, Structure)
public:
    static constexpr int64_t MAX_HEALTH = 120;
    // Thickness of the collision and placement rectangles.
    static constexpr float BODY_THICKNESS = 8.0f;
    // Half of the fence, from its centre to one end, for facings 0 to 3 (y grows downward).
    static constexpr std::array<Vector2, 4> HALF_SPANS{Vector2(32.0f, 0.0f), Vector2(32.0f, -32.0f),
                                                       Vector2(0.0f, -32.0f), Vector2(-32.0f, -32.0f)};
    // The body is a little shorter than the fence so that neighbours touch end to end; the placement
    // shape shorter again, so that a fence one grid point along its own line overlaps its neighbour while
    // one two points along shares its end post.
    static constexpr float BODY_SHORTENING = 2.0f;
    static constexpr float FOOTPRINT_SHORTENING = 14.0f;

    Fence();

    // The half span of the fence's facing.
    Vector2 half_span() const;

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -56.0; }
    double footprint_rotation() const override;

protected:
    void _build_body() override;
};
