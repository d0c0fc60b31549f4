#pragma once

#include "engine/physics/shape2d.h"
#include "engine/scene/node2d.h"

class CollisionObject2D;

// Gives its parent body or area a shape, placed and turned by this node's own transform. A disabled
// shape, or one without a shape resource, collides with nothing.
class CollisionShape2D : public Node2D {
    QCLASS(CollisionShape2D, Node2D)
public:
    CollisionShape2D();

    const Shape2DRef& get_shape() const { return _shape; }
    void set_shape(Shape2DRef shape);
    bool is_disabled() const { return _disabled; }
    void set_disabled(bool disabled);

    static void _bind(ClassInfo& info);

protected:
    void _transform_changed() override;

private:
    void _on_tree_entered();
    void _on_tree_exiting();
    void _changed();

    Shape2DRef _shape;
    ConnectionId _shape_connection = 0;
    bool _disabled = false;
    CollisionObject2D* _owner = nullptr;
};
