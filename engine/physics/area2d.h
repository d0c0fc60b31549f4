#pragma once

#include <vector>

#include "engine/core/signal.h"
#include "engine/physics/collision_object2d.h"

// A region that notices bodies. While `monitoring`, it reports the bodies on its mask's layers that come
// to overlap it or stop overlapping it, once per physics step, in joining order (areas first to last,
// each area's leavers before its newcomers). A body that leaves the tree while inside is reported gone
// at once. A `monitorable` area can be found by queries that look for areas.
class Area2D : public CollisionObject2D {
    QCLASS(Area2D, CollisionObject2D)
public:
    Area2D();

    bool is_monitoring() const { return _monitoring; }
    // Turning monitoring off forgets the bodies inside without reporting them gone.
    void set_monitoring(bool monitoring);
    bool is_monitorable() const { return _monitorable; }
    void set_monitorable(bool monitorable);

    // The bodies found inside at the last physics step, in joining order.
    std::vector<Node2D*> get_overlapping_bodies() const;
    bool has_overlapping_bodies() const { return !_overlaps.empty(); }

    Signal<Node2D*> body_entered;
    Signal<Node2D*> body_exited;

    static void _bind(ClassInfo& info);

private:
    friend class PhysicsSpace2D;
    struct Overlap {
        ObjectID id;
        uint64_t seq;
        Node2D* node;
    };
    std::vector<Overlap> _overlaps;
    bool _monitoring = true;
    bool _monitorable = true;
};
