#pragma once

#include <optional>
#include <vector>

#include "engine/physics/collision_object2d.h"
#include "engine/physics/kinematic_collision2d.h"

// A body moved by its owner on physics ticks, seen from above: no floor and no gravity. It stops at the
// bodies its mask sees and slides along them; it pushes nothing.
class CharacterBody2D : public CollisionObject2D {
    QCLASS(CharacterBody2D, CollisionObject2D)
public:
    static constexpr float DEFAULT_SAFE_MARGIN = 0.08f;

    CharacterBody2D() : CollisionObject2D(KIND_CHARACTER_BODY) {}

    Vector2 velocity;
    int max_slides = 4;
    float safe_margin = DEFAULT_SAFE_MARGIN;

    // Moves by velocity times the physics step, sliding along what it meets: at each contact the velocity
    // loses its part into the surface and the rest of the motion goes on along it, at most `max_slides`
    // passes. Answers whether anything was met.
    bool move_and_slide();
    int get_slide_collision_count() const { return static_cast<int>(_slides.size()); }
    // Index in 0..count-1; the contacts of the last move_and_slide in the order they happened.
    const KinematicCollision2D& get_slide_collision(int index) const;
    std::optional<KinematicCollision2D> get_last_slide_collision() const;
    // The displacement of the last move_and_slide divided by the step.
    Vector2 get_real_velocity() const { return _real_velocity; }

    // Moves by `motion`, stopping at the first contact (or only tests, with `test_only`).
    std::optional<KinematicCollision2D> move_and_collide(Vector2 motion, bool test_only = false,
                                                         float margin = DEFAULT_SAFE_MARGIN);
    // Whether moving from `from` by `motion` would meet something, without moving. Standing in an
    // overlap at the start counts as a contact and gives that overlap's normal.
    bool test_move(const Transform2D& from, Vector2 motion, KinematicCollision2D* collision = nullptr,
                   float margin = DEFAULT_SAFE_MARGIN);

    static void _bind(ClassInfo& info);

private:
    bool _motion(const Transform2D& from, Vector2 motion, float margin, KinematicCollision2D* collision,
                 Vector2* end);

    std::vector<KinematicCollision2D> _slides;
    Vector2 _real_velocity;
};
