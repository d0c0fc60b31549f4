#include "game/props/canopy_fade.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

namespace {

// Where the members of the reveal group stand, gathered once per frame of one tree: every crown of the
// forest asks after the same few actors on every frame, and thousands of crowns each walking the group
// and composing each actor's transform cost more than the rest of the frame.
struct RevealFeet {
    ObjectID tree = 0;
    uint64_t frame = 0;
    std::vector<Vector2> feet;
};

void gather_feet(const SceneTree& tree, std::vector<Vector2>& feet) {
    feet.clear();
    for (Node* member : tree.get_nodes_in_group(CanopyFade::REVEAL_GROUP))
        if (const auto* actor = object_cast<Node2D>(member)) feet.push_back(actor->get_global_position());
}

}  // namespace

bool CanopyFade::_hides_any(const std::vector<Vector2>& feet) const {
    const Vector2 here = get_global_position();
    for (const Vector2& at : feet) {
        // Straight world offsets: a swaying or flipped crown still hides what stands behind its trunk.
        const Vector2 offset = at - here;
        // On or below the foot line the actor stands in front of the art, however close.
        if (offset.y >= 0.0f) continue;
        if (cover_rect.has_point(offset + actor_focus)) return true;
    }
    return false;
}

bool CanopyFade::hides_actor() const {
    const SceneTree* tree = get_tree();
    if (!tree) return false;
    std::vector<Vector2> feet;
    gather_feet(*tree, feet);
    return _hides_any(feet);
}

void CanopyFade::_process(double delta) {
    // The frame's fades read the actors where they stood when its first crown looked.
    static RevealFeet seen;
    const SceneTree* tree = get_tree();
    if (!tree) {
        seen.feet.clear();
    } else if (seen.tree != tree->get_instance_id() || seen.frame != tree->get_process_frames() ||
               seen.feet.empty()) {
        seen.tree = tree->get_instance_id();
        seen.frame = tree->get_process_frames();
        gather_feet(*tree, seen.feet);
    }
    const float target = _hides_any(seen.feet) ? faded_alpha : 1.0f;
    Color tint = get_modulate();
    const float step = fade_speed * static_cast<float>(delta);
    if (tint.a < target)
        tint.a = std::min(target, tint.a + step);
    else
        tint.a = std::max(target, tint.a - step);
    set_modulate(tint);
}
