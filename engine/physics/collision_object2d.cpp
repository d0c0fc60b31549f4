/*
 * Ties a node to the physics space of its tree and keeps the space's copy of its shapes and layer
 * current. Entering the tree links it to its nearest collision object ancestor and then joins the
 * space; exiting undoes both. Changes to the transform or shapes rebuild the proxies, while a
 * layer change just updates their flags. _shape_nodes and _proxies run in parallel, so one index
 * names the same shape in both.
 */
#include "engine/physics/collision_object2d.h"

#include <algorithm>

#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"

QCLASS_IMPL(CollisionObject2D)

CollisionObject2D::CollisionObject2D(Kind kind) : _kind(kind) {
    // Joining through the node's own signals keeps subclasses free to override the lifecycle hooks.
    tree_entered.connect(this, &CollisionObject2D::_on_tree_entered);
    tree_exiting.connect(this, &CollisionObject2D::_on_tree_exiting);
}

void CollisionObject2D::_on_tree_entered() {
    for (Node* p = get_parent(); p; p = p->get_parent())
        if (auto* host = dynamic_cast<CollisionObject2D*>(p)) {
            _host = host;
            host->_carried.push_back(this);
            break;
        }
    _space = PhysicsSpace2D::of(get_tree());
    if (_space) _space->_add_object(this);
}

void CollisionObject2D::_on_tree_exiting() {
    // Leaves the space first, because _remove_object still needs the object's proxies and id to
    // tell areas about it.
    if (_space) _space->_remove_object(this);
    _space = nullptr;
    if (_host) {
        auto& list = _host->_carried;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        _host = nullptr;
    }
}

void CollisionObject2D::_transform_changed() {
    if (_space) _space->_refresh_object(this);
}

void CollisionObject2D::_attach_shape(CollisionShape2D* shape) {
    if (std::find(_shape_nodes.begin(), _shape_nodes.end(), shape) != _shape_nodes.end()) return;
    _shape_nodes.push_back(shape);
    // -1 means no proxy yet; the refresh below hands one out if the shape is active.
    _proxies.push_back(-1);
    _shapes_changed();
}

void CollisionObject2D::_detach_shape(CollisionShape2D* shape) {
    auto it = std::find(_shape_nodes.begin(), _shape_nodes.end(), shape);
    if (it == _shape_nodes.end()) return;
    size_t index = static_cast<size_t>(it - _shape_nodes.begin());
    // Proxies store their shape's index, and the shapes after the removed one move down by one.
    // All are given back while the two lists still match, then rebuilt with the new indexes.
    if (_space) _space->_drop_proxies(this);
    _shape_nodes.erase(it);
    _proxies.erase(_proxies.begin() + static_cast<std::ptrdiff_t>(index));
    _shapes_changed();
}

void CollisionObject2D::_shapes_changed() {
    if (_space) _space->_refresh_object(this);
}

void CollisionObject2D::set_collision_layer(uint32_t layer) {
    _layer = layer;
    if (_space) _space->_sync_flags(this);
}

void CollisionObject2D::set_collision_mask(uint32_t mask) {
    // Proxies hold no copy of the mask; it is read from the object when a move or area test
    // starts, so nothing needs syncing.
    _mask = mask;
}

bool CollisionObject2D::get_collision_layer_value(int number) const {
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined.
    // Number 3 reads bit 2, value 4.
    return number >= 1 && number <= 32 && (_layer >> (number - 1)) & 1u;
}

void CollisionObject2D::set_collision_layer_value(int number, bool on) {
    if (number < 1 || number > 32) return;
    uint32_t bit = 1u << (number - 1);
    set_collision_layer(on ? (_layer | bit) : (_layer & ~bit));
}

bool CollisionObject2D::get_collision_mask_value(int number) const {
    return number >= 1 && number <= 32 && (_mask >> (number - 1)) & 1u;
}

void CollisionObject2D::set_collision_mask_value(int number, bool on) {
    if (number < 1 || number > 32) return;
    uint32_t bit = 1u << (number - 1);
    set_collision_mask(on ? (_mask | bit) : (_mask & ~bit));
}

void CollisionObject2D::set_collision_layer_deferred(uint32_t layer) {
    if (_space)
        _space->_defer_flags(this, false, layer);
    else
        set_collision_layer(layer);
}

void CollisionObject2D::set_collision_mask_deferred(uint32_t mask) {
    if (_space)
        _space->_defer_flags(this, true, mask);
    else
        set_collision_mask(mask);
}
