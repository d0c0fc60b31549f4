#pragma once

#include <array>
#include <vector>

#include "game/building/structure.h"

// A short stretch of fence of three posts and two rails: the one solid structure. Players, creatures and
// their shots cannot pass it, creatures cannot see through it, and the wave's routes go around it. It
// turns through four facings, and build mode lays it in lines.
class Rails;
class Sprite2D;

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
    static constexpr const char* POST = "assets/generated/pixel/fence_post.png";
    static constexpr const char* RAIL = "assets/generated/pixel/fence_rail.png";
    static constexpr float POST_HEIGHT = 46.0f;
    // Pointing at the middle of the drawn rails picks the fence: the pick looks this far above its line.
    static constexpr float PICK_LIFT = 0.4f * POST_HEIGHT;

    Fence();

    // The half span of the fence's facing.
    Vector2 half_span() const;

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -56.0; }
    double footprint_rotation() const override;
    // The three post points, from -half through the centre to +half, relative to the fence.
    std::array<Vector2, 3> post_points() const;
    // The grey of a post at a point: the same fence always looks the same.
    float post_shade(Vector2 point) const;
    const std::vector<Sprite2D*>& get_posts() const { return _posts; }
    const std::vector<Rails*>& get_rails() const { return _rails; }
    // Posts rise and rails fade in after the base's hammer and dust.
    void play_built() override;

    // The distance from the point, moved down to the fence's ground line, to the fence's span.
    double pick_distance(Vector2 point) const override;

protected:
    void _build_art() override;
    void _build_body() override;
    void _scatter(Vector2 direction) override;

private:
    std::vector<Sprite2D*> _posts;
    std::vector<Rails*> _rails;
};
