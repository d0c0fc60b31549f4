#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/string_name.h"
#include "engine/scene/sprite2d.h"
#include "game/services/groups.h"

class CanopyWatch;

// A tall sprite (a tree's crown, the cabin's roof) that turns see-through while an actor stands behind
// it, so that in the top-down view nobody is lost under the leaves. The actors it looks for are the
// members of REVEAL_GROUP. Only the opacity changes; the tint of the sprite's colour is left alone. At full
// opacity with nobody behind it, the crown rests: it leaves its per-frame step to its tree's CanopyWatch,
// which wakes it when an actor steps behind it. Each entry into a tree starts it fading again; turning its
// processing off, as a falling tree does, stops it for good.
class CanopyFade : public Sprite2D {
    QCLASS(CanopyFade, Sprite2D)
public:
    static inline const StringName& REVEAL_GROUP = Groups::REVEAL_BEHIND_PROPS;

    float faded_alpha = 0.42f;  // opacity while an actor is behind, 0..1
    float fade_speed = 9.0f;    // opacity change per second, 1..30
    // What the art covers, relative to the sprite's position.
    Rect2 cover_rect{-64.0f, -200.0f, 128.0f, 190.0f};
    // The point of an actor, relative to its feet, that must lie behind the art.
    Vector2 actor_focus{0.0f, -40.0f};

    // Some member of REVEAL_GROUP stands behind the art: above the foot line and under the cover.
    bool hides_actor() const;

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;

protected:
    void _transform_changed() override;

private:
    friend class CanopyWatch;
    // Some of these world points, each an actor's feet, stands behind the art.
    bool _hides_any(const std::vector<Vector2>& feet) const;
    // The watch found an actor behind the resting crown.
    void _wake();

    // The watch that holds this crown while it rests, and the square it is filed in.
    CanopyWatch* _watch = nullptr;
    int64_t _cell = 0;
};
