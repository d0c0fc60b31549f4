#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/node2d.h"

class CollisionShape2D;
class PhysicsSpace2D;

// The common base of bodies and areas: a place in the physics space of its tree, the layers it is on
// and the layers it looks at. It joins the space as it enters the tree, so every query sees it at once,
// and leaves as it exits. Its shapes are its CollisionShape2D children.
class CollisionObject2D : public Node2D {
    QCLASS(CollisionObject2D, Node2D)
public:
    enum Kind { KIND_STATIC_BODY, KIND_CHARACTER_BODY, KIND_AREA };

    Kind get_kind() const { return _kind; }
    bool is_body() const { return _kind != KIND_AREA; }

    uint32_t get_collision_layer() const { return _layer; }
    void set_collision_layer(uint32_t layer);
    uint32_t get_collision_mask() const { return _mask; }
    void set_collision_mask(uint32_t mask);
    // Bits are numbered from 1, as layer 1 is bit value 1; numbers outside 1..32 are ignored.
    bool get_collision_layer_value(int number) const;
    void set_collision_layer_value(int number, bool on);
    bool get_collision_mask_value(int number) const;
    void set_collision_mask_value(int number, bool on);

    // Takes effect at the end of the current physics step (the next one when called between steps):
    // queries and moves made before then still see the old value.
    void set_collision_layer_deferred(uint32_t layer);
    void set_collision_mask_deferred(uint32_t mask);

    // Null while outside a tree.
    PhysicsSpace2D* get_space() const { return _space; }
    const std::vector<CollisionShape2D*>& get_shape_nodes() const { return _shape_nodes; }

protected:
    explicit CollisionObject2D(Kind kind);
    void _transform_changed() override;

private:
    friend class PhysicsSpace2D;
    friend class CollisionShape2D;

    void _on_tree_entered();
    void _on_tree_exiting();
    void _attach_shape(CollisionShape2D* shape);
    void _detach_shape(CollisionShape2D* shape);
    void _shapes_changed();

    Kind _kind;
    uint32_t _layer = 1;
    uint32_t _mask = 1;
    PhysicsSpace2D* _space = nullptr;
    // Order of joining the space: the order every query answers in.
    uint64_t _seq = 0;
    std::vector<CollisionShape2D*> _shape_nodes;
    std::vector<int32_t> _proxies;
    // The nearest collision object above this one, which carries it along when it moves.
    CollisionObject2D* _host = nullptr;
    std::vector<CollisionObject2D*> _carried;
    Transform2D _synced_transform;
};
