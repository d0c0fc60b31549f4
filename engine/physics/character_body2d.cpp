/*
 * Moves a body by asking its physics space how far a motion can go and then placing the body
 * there. The public moves all go through _motion, which writes the reachable position to `end` and
 * answers whether there was a contact. move_and_slide repeats this with what is left of the motion
 * and keeps the contacts in _slides until its next call clears them.
 */
#include "engine/physics/character_body2d.h"

#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_tree.h"

QCLASS_IMPL(CharacterBody2D)

void CharacterBody2D::_bind(ClassInfo& info) {
    info.property("velocity", &CharacterBody2D::velocity);
    info.property("max_slides", &CharacterBody2D::max_slides);
    info.property("safe_margin", &CharacterBody2D::safe_margin);
}

bool CharacterBody2D::_motion(const Transform2D& from, Vector2 motion, float margin,
                              KinematicCollision2D* collision, Vector2* end) {
    PhysicsSpace2D* space = get_space();
    // Without a space there is nothing to hit: the whole motion is granted and `collision` is left
    // untouched.
    if (!space) {
        *end = from.origin + motion;
        return false;
    }
    return space->test_body_motion(this, from, motion, margin, collision, end);
}

std::optional<KinematicCollision2D> CharacterBody2D::move_and_collide(Vector2 motion, bool test_only,
                                                                      float margin) {
    KinematicCollision2D c;
    Vector2 end;
    bool hit = _motion(get_global_transform(), motion, margin, &c, &end);
    // `end` also holds any push out of an overlap, so the body can shift even when `motion` is
    // zero.
    if (!test_only) set_global_position(end);
    if (!hit) return std::nullopt;
    return c;
}

bool CharacterBody2D::test_move(const Transform2D& from, Vector2 motion, KinematicCollision2D* collision,
                                float margin) {
    Vector2 end;
    return _motion(from, motion, margin, collision, &end);
}

bool CharacterBody2D::move_and_slide() {
    _slides.clear();
    double delta = get_physics_process_delta_time();
    Vector2 start = get_global_position();
    Vector2 motion = velocity * static_cast<float>(delta);
    KinematicCollision2D c;
    for (int pass = 0; pass < max_slides; ++pass) {
        Vector2 end;
        bool hit = _motion(get_global_transform(), motion, safe_margin, &c, &end);
        set_global_position(end);
        if (!hit) break;
        _slides.push_back(c);
        Vector2 n = c.normal;
        float into = velocity.dot(n);
        // Velocity (100, 50) against normal (0, -1) gives into = -50 and leaves (100, 0). A
        // velocity already pointing off the surface is kept.
        if (into < 0.0f) velocity -= n * into;
        motion = c.remainder - n * c.remainder.dot(n);
        if (motion.is_zero_approx()) break;
    }
    // Measured from positions, so it includes pushes out of overlaps; a zero step gives zero
    // instead of a division by zero.
    _real_velocity = delta > 0.0 ? (get_global_position() - start) / static_cast<float>(delta) : Vector2();
    return !_slides.empty();
}

const KinematicCollision2D& CharacterBody2D::get_slide_collision(int index) const {
    static const KinematicCollision2D none;
    if (index < 0 || index >= static_cast<int>(_slides.size())) return none;
    // The reference points into _slides, so the next move_and_slide invalidates it.
    return _slides[static_cast<size_t>(index)];
}

std::optional<KinematicCollision2D> CharacterBody2D::get_last_slide_collision() const {
    if (_slides.empty()) return std::nullopt;
    return _slides.back();
}
