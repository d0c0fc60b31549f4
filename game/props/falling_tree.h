#pragma once

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/rect2.h"
#include "engine/scene/node2d.h"

class CanopyFade;
class ResourcePile;
class Sprite2D;

// The fall of one felled tree: it takes over the tree's crown and shadow, leans, falls to its side,
// lands with a shake, bounces, lets the logs drop and fades away. Made on the host with the logs it
// reveals, or on a co-op client as a replica that only shows the fall (the logs come by replication).
//
// Timeline: lean 0.3 s, fall 0.62 s (lands at 0.92 s), settle 0.32 s, pause 0.45 s, the logs drop at
// 1.69 s, fade 0.8 s, gone at 2.49 s.
class FallingTree : public Node2D {
    QCLASS(FallingTree, Node2D)
public:
    static constexpr double REST_ANGLE = 1.42;
    static constexpr double LEAN_SECONDS = 0.3;
    static constexpr double FALL_SECONDS = 0.62;
    // Placed just in front of the logs, so the falling crown draws over them.
    static constexpr Vector2 BEHIND_LOGS{0.0f, 0.5f};
    // When the trunk lands, the logs drop and the tree is gone, from the start of the fall.
    static constexpr double LANDS_AT = 0.92;
    static constexpr double DROPS_AT = 1.69;
    static constexpr double GONE_AT = 2.49;
    static constexpr double LANDING_TRAUMA = 0.5;

    // Set on clients, where the fall is only shown.
    bool replica = false;

    FallingTree();

    // Takes over the crown and shadow (either may be missing) and plays the fall to `side` (+1 right,
    // -1 left). The logs, when given, stay hidden until they drop.
    void topple(CanopyFade* canopy, Sprite2D* shadow, double side, ResourcePile* logs, Color leaf_color,
                Rect2 crown);

    double get_side() const { return _side; }
    double get_height() const { return _height; }
    CanopyFade* get_canopy() const;

private:
    void _land();
    void _drop_logs();

    ObjectRef<CanopyFade> _canopy;
    ObjectRef<ResourcePile> _logs;
    double _side = 1.0;
    double _height = 0.0;
    Color _leaf_color;
    Rect2 _crown;
};
