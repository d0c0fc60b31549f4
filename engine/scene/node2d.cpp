#include "engine/scene/node2d.h"

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/scene_tree.h"

QCLASS_IMPL(Node2D)

void Node2D::_bind(ClassInfo& info) {
    info.property("position", &Node2D::get_position, &Node2D::set_position);
    info.property("rotation", &Node2D::get_rotation, &Node2D::set_rotation);
    info.property("scale", &Node2D::get_scale, &Node2D::set_scale);
    info.property("skew", &Node2D::get_skew, &Node2D::set_skew);
    info.property("global_position", &Node2D::get_global_position, &Node2D::set_global_position);
}

Transform2D Node2D::get_transform() const {
    // Most nodes never turn: the sine and cosine of a zero angle (its sign kept) are known, and every
    // global position of every body would otherwise pay for them at each level of its parents.
    if (_rotation == 0.0 && _skew == 0.0)
        return Transform2D(Vector2(1.0f, static_cast<float>(_rotation)) * _scale.x,
                           Vector2(static_cast<float>(-(_rotation + _skew)), 1.0f) * _scale.y, _position);
    return Transform2D::from_parts(_position, _rotation, _scale, _skew);
}

void Node2D::set_transform(const Transform2D& t) {
    _position = t.origin;
    _rotation = t.get_rotation();
    _scale = t.get_scale();
    // Skew is the angle between the basis vectors beyond a right angle.
    double y_angle = std::atan2(t.y.y, t.y.x) - 1.57079632679489661923;
    _skew = std::remainder(y_angle - _rotation, 6.28318530717958647692);
    if (_scale.y < 0) _skew = std::remainder(_skew + 3.14159265358979323846, 6.28318530717958647692);
    _pose_changed();
}

void Node2D::set_global_transform(const Transform2D& t) {
    CanvasItem* parent = is_set_as_top_level() ? nullptr : get_parent_item();
    set_transform(parent ? parent->get_global_transform().affine_inverse() * t : t);
}

void Node2D::set_global_position(Vector2 p) {
    CanvasItem* parent = is_set_as_top_level() ? nullptr : get_parent_item();
    _position = parent ? parent->get_global_transform().xform_inv(p) : p;
    _pose_changed();
}

void Node2D::set_global_rotation(double r) {
    CanvasItem* parent = is_set_as_top_level() ? nullptr : get_parent_item();
    _rotation = parent ? r - parent->get_global_transform().get_rotation() : r;
    _pose_changed();
}

void Node2D::look_at(Vector2 global_point) {
    set_global_rotation(get_global_position().angle_to_point(global_point));
}

Node2D::~Node2D() {
    // Deleted straight out of a tree, the node leaves it only in ~Node, when this part is gone: it gives
    // up its place among the moving nodes now and is no longer taken for a Node2D.
    if (_tree) _tree->_stop_moving(this);
    _as_node2d = nullptr;
}

void Node2D::_start_moving() {
    _tree->_start_moving(this);
}

void Node2D::reset_physics_interpolation() {
    _reset_pose();
    for (Node* c : get_children())
        if (Node2D* n = c->_as_node2d) n->reset_physics_interpolation();
}

Transform2D Node2D::get_interpolated_transform() const {
    SceneTree* tree = get_tree();
    Pose now = _pose();
    if (!_interpolated || !_have_tick || !tree || !tree->is_physics_interpolation_enabled() ||
        !(now == _tick_pose) || _prev_pose == _tick_pose)
        return get_transform();
    double f = tree->get_physics_interpolation_fraction();
    float ff = static_cast<float>(f);
    return Transform2D::from_parts(_prev_pose.position.lerp(_tick_pose.position, ff),
                                   Math::lerp_angle(_prev_pose.rotation, _tick_pose.rotation, f),
                                   _prev_pose.scale.lerp(_tick_pose.scale, ff),
                                   Math::lerp(_prev_pose.skew, _tick_pose.skew, f));
}

Transform2D Node2D::get_interpolated_global_transform() const {
    Transform2D local = get_interpolated_transform();
    CanvasItem* parent = is_set_as_top_level() ? nullptr : get_parent_item();
    if (!parent) return local;
    if (Node2D* p2 = parent->_as_node2d) return p2->get_interpolated_global_transform() * local;
    return parent->get_global_transform() * local;
}
