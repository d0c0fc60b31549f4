/*
 * Keeps a list of named animations and looks each one up by a linear search on its name. Names are
 * unique, because adding and renaming both go through _find first. Edits aimed at an unknown
 * animation or frame index do nothing, and reads answer a neutral value, so callers need
 * has_animation or get_frame_count to tell a missing entry from a real one. Only add_frame creates
 * the animation it is given.
 */
#include "engine/scene/sprite_frames.h"

#include <algorithm>

QCLASS_IMPL(SpriteFrames)

SpriteFrames::SpriteFrames() {
    add_animation("default");
}

SpriteFrames::Animation* SpriteFrames::_find(const StringName& anim) {
    for (Animation& a : _animations)
        if (a.name == anim) return &a;
    return nullptr;
}

const SpriteFrames::Animation* SpriteFrames::_find(const StringName& anim) const {
    for (const Animation& a : _animations)
        if (a.name == anim) return &a;
    return nullptr;
}

void SpriteFrames::add_animation(const StringName& anim) {
    if (_find(anim)) return;
    Animation a;
    a.name = anim;
    // Growing or erasing from this vector can move its elements, so a pointer from _find must not
    // be kept across either.
    _animations.push_back(std::move(a));
}

bool SpriteFrames::has_animation(const StringName& anim) const {
    return _find(anim) != nullptr;
}

void SpriteFrames::remove_animation(const StringName& anim) {
    // "default" gets no special treatment and can be removed like the others, which leaves the set
    // empty if it was the last.
    std::erase_if(_animations, [&](const Animation& a) { return a.name == anim; });
}

void SpriteFrames::rename_animation(const StringName& from, const StringName& to) {
    Animation* a = _find(from);
    // A taken target name is refused, since two entries with one name would hide the later one
    // from _find. Renaming to the same name also ends here, harmlessly.
    if (!a || _find(to)) return;
    a->name = to;
}

std::vector<StringName> SpriteFrames::get_animation_names() const {
    std::vector<StringName> out;
    for (const Animation& a : _animations) out.push_back(a.name);
    return out;
}

void SpriteFrames::clear_all() {
    _animations.clear();
    add_animation("default");
}

void SpriteFrames::set_animation_speed(const StringName& anim, double fps) {
    if (Animation* a = _find(anim)) a->speed = std::max(0.0, fps);
}

double SpriteFrames::get_animation_speed(const StringName& anim) const {
    const Animation* a = _find(anim);
    return a ? a->speed : 0.0;
}

void SpriteFrames::set_animation_loop(const StringName& anim, bool loop) {
    if (Animation* a = _find(anim)) a->loop = loop;
}

bool SpriteFrames::get_animation_loop(const StringName& anim) const {
    const Animation* a = _find(anim);
    return a ? a->loop : false;
}

void SpriteFrames::add_frame(const StringName& anim, std::shared_ptr<Texture2D> texture, double duration,
                             int at) {
    // Does nothing when the animation exists, so the _find below cannot return null.
    add_animation(anim);
    Animation* a = _find(anim);
    Frame f{std::move(texture), std::max(MIN_DURATION, duration)};
    // With three frames, at = 1 inserts before the second, while -1, 3 or anything larger appends.
    if (at < 0 || at >= static_cast<int>(a->frames.size())) {
        a->frames.push_back(std::move(f));
    } else {
        a->frames.insert(a->frames.begin() + at, std::move(f));
    }
}

void SpriteFrames::set_frame(const StringName& anim, int index, std::shared_ptr<Texture2D> texture,
                             double duration) {
    Animation* a = _find(anim);
    if (!a || index < 0 || index >= static_cast<int>(a->frames.size())) return;
    a->frames[index] = Frame{std::move(texture), std::max(MIN_DURATION, duration)};
}

void SpriteFrames::remove_frame(const StringName& anim, int index) {
    Animation* a = _find(anim);
    if (!a || index < 0 || index >= static_cast<int>(a->frames.size())) return;
    a->frames.erase(a->frames.begin() + index);
}

void SpriteFrames::clear(const StringName& anim) {
    if (Animation* a = _find(anim)) a->frames.clear();
}

int SpriteFrames::get_frame_count(const StringName& anim) const {
    const Animation* a = _find(anim);
    return a ? static_cast<int>(a->frames.size()) : 0;
}

std::shared_ptr<Texture2D> SpriteFrames::get_frame_texture(const StringName& anim, int index) const {
    const Animation* a = _find(anim);
    if (!a || index < 0 || index >= static_cast<int>(a->frames.size())) return nullptr;
    return a->frames[index].texture;
}

double SpriteFrames::get_frame_duration(const StringName& anim, int index) const {
    const Animation* a = _find(anim);
    // The same value as an ordinary frame's default duration, so it does not reveal that the frame
    // is missing.
    if (!a || index < 0 || index >= static_cast<int>(a->frames.size())) return 1.0;
    return a->frames[index].duration;
}
