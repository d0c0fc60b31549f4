#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/vector2.h"
#include "engine/physics/physics_query_results2d.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "engine/scene/node2d.h"

class NightmareSpider;
class Player;

// What players and the engineer's devices shoot: a drawn point that flies straight at a fixed speed for a
// fixed distance, sweeping a small circle along its path every physics tick against the world, the
// structures and the creatures' hurtboxes. It hurts the creature it meets, may pass through a number of
// them, may chop or crack what its thrower could gather, and stops at anything solid. It is no body
// itself, so nothing stops for it.
//
// The thrower sets the launch fields before adding it under the world's Entities; the kind's own stats
// are set when it is made, so whatever the thrower sets afterwards wins. It flies only where the world is
// simulated: a guest's copy is placed and drawn by replication and neither flies nor animates.
class Projectile : public Node2D {
    QCLASS(Projectile, Node2D)
public:
    // The world (1), structures (8) and creature hurtboxes (32).
    static constexpr uint32_t HIT_MASK = 1 | 8 | 32;
    static constexpr int MOST_CONTACTS = 32;
    // How close counts as touching at the start of a tick, and at the point a sweep first touches.
    static constexpr float QUERY_MARGIN = 0.05f;
    static constexpr float TOUCH_MARGIN = 0.1f;
    static constexpr int Z_INDEX = 5;

    // Registers every kind under the path by which replication recognises it.
    static void register_kinds();

    Projectile();

    // Replicated; a value no projectile could carry (not finite, a zero direction, a negative damage or
    // speed) is refused and the old one kept.
    Vector2 get_direction() const { return _direction; }
    void set_direction(Vector2 value);
    int64_t get_damage() const { return _damage; }
    void set_damage(int64_t value);
    double get_remaining() const { return _remaining; }
    void set_remaining(double value);
    double get_speed() const { return _speed; }
    void set_speed(double value);

    // The player whom hits and kills are credited to; a credit that has gone is treated as none.
    ObjectRef<Player> credit;
    // Radius of the swept circle, read when the projectile enters the world.
    double radius = 6.0;
    // How many more creatures it may pass through.
    int64_t pierce = 0;
    // Whether it strikes the trees and rocks it flies into, as its credit's held tool would.
    bool gathers = false;

    // Landed on something: it flies and strikes no more, though it lasts until the frame's end.
    bool has_landed() const { return _landed_on_something; }

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;

protected:
    // After each creature hit, and once when the projectile stops on something (a creature, or none for
    // an obstacle). The base does nothing.
    virtual void _struck(NightmareSpider* creature);
    virtual void _landed(NightmareSpider* creature);

    Vector2 _direction{1.0f, 0.0f};
    int64_t _damage = 10;
    double _remaining = 300.0;
    double _speed = 500.0;

private:
    // What one tick's contacts come to.
    struct Meeting {
        bool obstacle = false;
        NightmareSpider* creature = nullptr;
        bool any() const { return obstacle || creature; }
    };

    // The contacts of the circle at a point, with what this tick passes over left out.
    const std::vector<PhysicsShapeResult2D>& _overlap(Vector2 at, float margin);
    // Walks the contacts: obstacles win (and are struck when gathering); of the living creatures the last
    // one counts; corpses are passed over and remembered so the sweep passes them too.
    Meeting _walk(const std::vector<PhysicsShapeResult2D>& contacts);
    void _gather(Node* obstacle);
    void _land(NightmareSpider* creature);

    std::vector<ObjectID> _passed;
    // The passed hurtboxes, the credit's own body and this tick's corpses: what the queries leave out.
    std::vector<ObjectID> _skip;
    std::vector<PhysicsShapeResult2D> _contacts;
    PhysicsShapeQueryParameters2D _query;
    bool _landed_on_something = false;
};
