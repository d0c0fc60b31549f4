/*
 * Passes changes of a shape resource, of the disabled flag and of the node's own transform on to
 * the collision object that is its direct parent. The parent is looked up on entering the tree and
 * forgotten on exiting; between the two, _changed asks it to rebuild.
 */
#include "engine/physics/collision_shape2d.h"

#include "engine/physics/collision_object2d.h"

QCLASS_IMPL(CollisionShape2D)

void CollisionShape2D::_bind(ClassInfo& info) {
    info.property("disabled", &CollisionShape2D::is_disabled, &CollisionShape2D::set_disabled);
}

CollisionShape2D::CollisionShape2D() {
    tree_entered.connect(this, &CollisionShape2D::_on_tree_entered);
    tree_exiting.connect(this, &CollisionShape2D::_on_tree_exiting);
}

void CollisionShape2D::set_shape(Shape2DRef shape) {
    // Drops the old resource's connection first, or its later changes would still trigger rebuilds
    // here.
    if (_shape) _shape->changed.disconnect(_shape_connection);
    _shape = std::move(shape);
    _shape_connection = _shape ? _shape->changed.connect(this, &CollisionShape2D::_changed) : 0;
    _changed();
}

void CollisionShape2D::set_disabled(bool disabled) {
    if (_disabled == disabled) return;
    _disabled = disabled;
    _changed();
}

void CollisionShape2D::_transform_changed() {
    _changed();
}

void CollisionShape2D::_changed() {
    if (_owner) _owner->_shapes_changed();
}

void CollisionShape2D::_on_tree_entered() {
    // A parent of another type leaves _owner null, and the shape then takes part in nothing.
    _owner = dynamic_cast<CollisionObject2D*>(get_parent());
    if (_owner) _owner->_attach_shape(this);
}

void CollisionShape2D::_on_tree_exiting() {
    if (_owner) _owner->_detach_shape(this);
    _owner = nullptr;
}
