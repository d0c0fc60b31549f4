#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/physics/broadphase_grid2d.h"
#include "engine/physics/convex_core2d.h"
#include "engine/physics/kinematic_collision2d.h"
#include "engine/physics/physics_point_query_parameters2d.h"
#include "engine/physics/physics_query_results2d.h"
#include "engine/physics/physics_ray_query_parameters2d.h"
#include "engine/physics/physics_shape_query_parameters2d.h"

class Area2D;
class CollisionObject2D;
class Node;
class SceneTree;

// The physics world of one scene tree: every body and area in it, a uniform grid to find them, the
// queries the game asks, and the body moves. Kinematic only: nothing moves unless asked to.
//
// Answers are deterministic: with the same objects joining in the same order, every query returns the
// same colliders in the same order (the order of joining) on every peer.
class PhysicsSpace2D {
public:
    static constexpr float DEFAULT_CELL_SIZE = 128.0f;

    // The space of a tree, made on first use; it steps once per physics tick after the nodes'
    // physics processing.
    static PhysicsSpace2D* of(SceneTree* tree);
    // Null for a node outside a tree.
    static PhysicsSpace2D* of(const Node* node);

    ~PhysicsSpace2D();
    PhysicsSpace2D(const PhysicsSpace2D&) = delete;
    PhysicsSpace2D& operator=(const PhysicsSpace2D&) = delete;

    // Lays the grid over the playing field; objects outside it still collide, only less quickly.
    void configure_grid(const Rect2& bounds, float cell_size = DEFAULT_CELL_SIZE);
    const BroadphaseGrid2D& get_grid() const { return _grid; }

    // The first shape the segment meets, or nothing. A shape holding the ray's start is passed through.
    std::optional<PhysicsRayResult2D> intersect_ray(const PhysicsRayQueryParameters2D& query);
    // The shapes holding the point, in joining order, at most `max_results`.
    std::vector<PhysicsShapeResult2D> intersect_point(const PhysicsPointQueryParameters2D& query,
                                                      int max_results = 32);
    // The shapes the query's shape overlaps (closer than its margin), in joining order; touching is not
    // overlapping.
    std::vector<PhysicsShapeResult2D> intersect_shape(const PhysicsShapeQueryParameters2D& query,
                                                      int max_results = 32);
    // How far the query's shape can sweep along its motion; both fractions are 0 when it starts in an
    // overlap.
    PhysicsMotionFractions2D cast_motion(const PhysicsShapeQueryParameters2D& query);

    // Moves a body's shapes from `from` by `motion` against the bodies its mask sees. A body closer than
    // `margin` to something is first pushed out to that distance; when it stood in an overlap, that
    // counts as a contact with the overlap's normal. The sweep then stops `margin` short of the first
    // touch. Answers whether there was a contact and fills `collision`; `end` gets the body's new origin.
    bool test_body_motion(const CollisionObject2D* body, const Transform2D& from, Vector2 motion,
                          float margin, KinematicCollision2D* collision, Vector2* end);

    size_t get_object_count() const { return _objects.size(); }

    // Runs once per physics tick: objects carried by moving parents catch up, areas report bodies that
    // came and went, and deferred layer and mask changes take effect.
    void step();

private:
    friend class CollisionObject2D;
    friend class Area2D;

    struct Proxy {
        CollisionObject2D* owner = nullptr;
        uint64_t seq = 0;
        int shape = 0;
        ConvexCore2D core;
        Rect2 box;
        uint32_t layer = 0;
        bool area = false;
        bool findable = true;
        bool live = false;
        uint32_t stamp = 0;
    };
    struct AreaEvent {
        ObjectID area;
        ObjectID body;
        bool entered;
        bool cancelled;
    };
    struct Deferred {
        ObjectID object;
        bool mask;
        uint32_t value;
    };
    struct Filter {
        uint32_t mask = 0xFFFFFFFFu;
        bool bodies = true;
        bool areas = false;
        const std::vector<ObjectID>* exclude = nullptr;
        const CollisionObject2D* self = nullptr;
    };

    explicit PhysicsSpace2D(SceneTree* tree);

    void _add_object(CollisionObject2D* object);
    void _remove_object(CollisionObject2D* object);
    void _refresh_object(CollisionObject2D* object);
    void _drop_proxies(CollisionObject2D* object);
    void _sync_flags(CollisionObject2D* object);
    void _defer_flags(CollisionObject2D* object, bool mask, uint32_t value);
    uint32_t _new_proxy();

    // Fills _found with the live proxies passing the filter whose boxes meet `box`, in joining order.
    void _gather(const Rect2& box, const Filter& filter);
    bool _passes(const Proxy& p, const Filter& filter) const;
    static ConvexCore2D _query_core(const PhysicsShapeQueryParameters2D& query);
    void _update_areas();
    void _emit_area_events();

    SceneTree* _tree;
    BroadphaseGrid2D _grid;
    std::vector<Proxy> _proxies;
    std::vector<uint32_t> _free;
    std::vector<CollisionObject2D*> _objects;
    std::vector<CollisionObject2D*> _movers;
    std::vector<Area2D*> _areas;
    std::vector<uint32_t> _found;
    std::vector<Deferred> _deferred;
    std::vector<AreaEvent> _events;
    size_t _event_cursor = 0;
    uint64_t _next_seq = 1;
    uint32_t _stamp = 0;
};
