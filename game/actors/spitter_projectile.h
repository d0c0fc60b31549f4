#pragma once

#include <cstdint>

#include "engine/core/vector2.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "engine/scene/node2d.h"

// What a spitter spits: a glob that hurts the first player it meets, or a web that holds one. It flies
// straight on and stops at the first body of the world, a player or a structure; it is not a body itself,
// so nothing stops for it. Its creator sets the fields by name before adding it; a guest's copy gets
// them from the host.
class SpitterProjectile : public Node2D {
    QCLASS(SpitterProjectile, Node2D)
public:
    static constexpr double SPEED = 260.0;
    static constexpr double HIT_RADIUS = 8.0;
    // What stops a shot: the world, players and structures.
    static constexpr uint32_t HIT_MASK = 1 | 2 | 8;
    // How far short of the first touch of a sweep the shot still counts as touching.
    static constexpr float TOUCH_MARGIN = 0.1f;
    static constexpr double FLIGHT = 360.0;
    static constexpr int64_t DAMAGE = 12;

    SpitterProjectile();

    // Replicated; a guest refuses what no shot could carry and keeps what it had.
    Vector2 get_direction() const { return _direction; }
    void set_direction(Vector2 value);
    bool web = false;
    int64_t get_damage() const { return _damage; }
    void set_damage(int64_t value);
    double get_remaining() const { return _remaining; }
    void set_remaining(double value);

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;
    void _draw() override;

private:
    // The first body the circle overlaps at a point, or none.
    Node* _touching(Vector2 at, float margin);
    void _strike(Node* body);

    Vector2 _direction{1.0f, 0.0f};
    int64_t _damage = DAMAGE;
    double _remaining = FLIGHT;
    PhysicsShapeQueryParameters2D _probe;
};
