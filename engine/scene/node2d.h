#pragma once

#include "engine/scene/canvas_item.h"

// A canvas item with a position, rotation, scale and skew. Its drawn transform is interpolated between
// physics ticks, so bodies moved on ticks look smooth at any frame rate.
class Node2D : public CanvasItem {
    QCLASS(Node2D, CanvasItem)
public:
    Node2D() { _as_node2d = this; }
    ~Node2D() override;
    Vector2 get_position() const { return _position; }
    void set_position(Vector2 p) {
        _position = p;
        _pose_changed();
    }
    double get_rotation() const { return _rotation; }
    void set_rotation(double r) {
        _rotation = r;
        _pose_changed();
    }
    Vector2 get_scale() const { return _scale; }
    void set_scale(Vector2 s) {
        _scale = s;
        _pose_changed();
    }
    double get_skew() const { return _skew; }
    void set_skew(double s) {
        _skew = s;
        _pose_changed();
    }
    void translate(Vector2 by) {
        _position += by;
        _pose_changed();
    }
    void rotate(double by) {
        _rotation += by;
        _pose_changed();
    }

    Transform2D get_transform() const override;
    void set_transform(const Transform2D& t);
    Vector2 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(Vector2 p);
    double get_global_rotation() const { return get_global_transform().get_rotation(); }
    void set_global_rotation(double r);
    void set_global_transform(const Transform2D& t);
    Vector2 to_local(Vector2 global_point) const { return get_global_transform().xform_inv(global_point); }
    Vector2 to_global(Vector2 local_point) const { return get_global_transform().xform(local_point); }
    void look_at(Vector2 global_point);

    // Physics interpolation: on by default; opt out for nodes moved per frame.
    void set_physics_interpolated(bool enabled) { _interpolated = enabled; }
    bool is_physics_interpolated() const { return _interpolated; }
    // Draw the current transform from now on, with no blend from the old one (after a teleport);
    // for this node and every Node2D below it.
    void reset_physics_interpolation();
    // The local transform to draw now: between the last two ticks while the node is only moved on
    // ticks, else the current one.
    Transform2D get_interpolated_transform() const;
    Transform2D get_interpolated_global_transform() const;
    Transform2D get_draw_transform() const override { return get_interpolated_transform(); }

    static void _bind(ClassInfo& info);

protected:
    // Runs after every change of the local transform, so physics bodies can keep their shapes where
    // they are drawn without polling.
    virtual void _transform_changed() {}

private:
    friend class SceneTree;
    // The parts of the local transform, compared and blended without trigonometry.
    struct Pose {
        Vector2 position;
        double rotation = 0.0;
        Vector2 scale{1.0f, 1.0f};
        double skew = 0.0;
        bool operator==(const Pose& o) const {
            return position == o.position && rotation == o.rotation && scale == o.scale && skew == o.skew;
        }
    };
    Pose _pose() const { return Pose{_position, _rotation, _scale, _skew}; }
    // Every change of the pose passes here: a node in the tree joins the tree's moving nodes.
    void _pose_changed() {
        if (_moving_slot < 0 && _tree) _start_moving();
        _global_stale();
        _transform_changed();
    }
    void _start_moving();
    void _reset_pose() {
        _prev_pose = _tick_pose = _pose();
        _have_tick = true;
    }
    void _tick_begin() { _prev_pose = _pose(); }
    void _tick_end() {
        _tick_pose = _pose();
        _have_tick = true;
    }

    Vector2 _position;
    double _rotation = 0.0;
    Vector2 _scale{1.0f, 1.0f};
    double _skew = 0.0;
    bool _interpolated = true;
    bool _have_tick = false;
    Pose _prev_pose;
    Pose _tick_pose;
    // The node's place on its tree's list of moving nodes, -1 while it stands still.
    int _moving_slot = -1;
};
