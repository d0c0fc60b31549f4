#include "game/props/canopy_fade.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"

QCLASS_IMPL(CanopyFade)

void CanopyFade::_bind(ClassInfo& info) {
    info.property("faded_alpha", &CanopyFade::faded_alpha);
    info.property("fade_speed", &CanopyFade::fade_speed);
    info.property("cover_rect", &CanopyFade::cover_rect);
    info.property("actor_focus", &CanopyFade::actor_focus);
}

void CanopyFade::_ready() {
    set_process(true);
}

bool CanopyFade::hides_actor() const {
    const SceneTree* tree = get_tree();
    if (!tree) return false;
    const Vector2 here = get_global_position();
    for (Node* member : tree->get_nodes_in_group(REVEAL_GROUP)) {
        const auto* actor = dynamic_cast<const Node2D*>(member);
        if (!actor) continue;
        // Straight world offsets: a swaying or flipped crown still hides what stands behind its trunk.
        const Vector2 offset = actor->get_global_position() - here;
        // On or below the foot line the actor stands in front of the art, however close.
        if (offset.y >= 0.0f) continue;
        if (cover_rect.has_point(offset + actor_focus)) return true;
    }
    return false;
}

void CanopyFade::_process(double delta) {
    const float target = hides_actor() ? faded_alpha : 1.0f;
    Color tint = get_modulate();
    const float step = fade_speed * static_cast<float>(delta);
    if (tint.a < target)
        tint.a = std::min(target, tint.a + step);
    else
        tint.a = std::max(target, tint.a - step);
    set_modulate(tint);
}
