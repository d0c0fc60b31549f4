#include "game/props/canopy_fade.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/scene/scene_tree.h"
#include "game/props/canopy_watch.h"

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
    CanopyWatch::gather(*tree, feet);
    return _hides_any(feet);
}

void CanopyFade::_process(double delta) {
    CanopyWatch* watch = CanopyWatch::of(get_tree());
    if (!watch) return;
    // Something else set the crown going again while it rested.
    if (_watch) _watch->unfile(this);
    const float target = _hides_any(watch->feet()) ? faded_alpha : 1.0f;
    Color tint = get_modulate();
    const float step = fade_speed * static_cast<float>(delta);
    if (tint.a < target)
        tint.a = std::min(target, tint.a + step);
    else
        tint.a = std::max(target, tint.a - step);
    set_modulate(tint);
    if (tint.a == 1.0f && target == 1.0f) {
        set_process(false);
        watch->file(this);
    }
}

void CanopyFade::_wake() {
    if (!_watch) return;
    _watch->unfile(this);
    set_process(true);
}

void CanopyFade::_exit_tree() {
    Sprite2D::_exit_tree();
    if (!_watch) return;
    _watch->unfile(this);
    set_process(true);
}

void CanopyFade::_transform_changed() {
    Sprite2D::_transform_changed();
    if (_watch) _watch->file(this);
}
