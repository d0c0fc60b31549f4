#pragma once

#include "engine/core/object.h"
#include "engine/core/vector2.h"
#include "engine/scene/node2d.h"

class FlickeringLight;
class Sprite2D;

// The player's own light. Its hand point eases toward the target its bearer sets, the light stands
// lowered toward the ground beneath that point, and a soft glow fades in or out at the hand point.
// Positions are relative to the bearer. It moves on drawn frames, so it takes no part in the
// interpolation of physics-tick motion; the bearer snaps it after any jump.
//
// Children: "Light" (a flickering light, whose flicker the glow follows) and "Glow" (a sprite); made at
// start-up when the builder did not add them.
class Lantern : public Node2D {
    QCLASS(Lantern, Node2D)
public:
    // Most a glow's visibility changes per second.
    static constexpr double GLOW_FADE_RATE = 8.0;

    Lantern();

    // Tunables, kept within the bounds offered to a scene's author.
    double get_follow_sharpness() const { return _follow_sharpness; }
    void set_follow_sharpness(double per_second);
    double get_ground_bias() const { return _ground_bias; }
    void set_ground_bias(double share);
    double get_glow_opacity() const { return _glow_opacity; }
    void set_glow_opacity(double opacity);

    // Written by the bearer.
    Vector2 get_target_position() const { return _target_position; }
    void set_target_position(Vector2 target);
    bool is_lantern_visible() const { return _lantern_visible; }
    void set_lantern_visible(bool visible) { _lantern_visible = visible; }

    // Drops any easing under way: the hand point is at its target and the glow fully shown or hidden.
    void snap();

    Vector2 get_hand_point() const { return _hand; }
    double get_glow_visibility() const { return _glow_visibility; }
    FlickeringLight* get_light() const { return _light; }
    Sprite2D* get_glow() const { return _glow; }

    void _ready() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _ensure_children();
    void _place();

    double _follow_sharpness = 16.0;
    double _ground_bias = 0.55;
    double _glow_opacity = 0.5;
    Vector2 _target_position;
    bool _lantern_visible = true;

    Vector2 _hand;
    double _glow_visibility = 1.0;
    FlickeringLight* _light = nullptr;
    Sprite2D* _glow = nullptr;
};
