#pragma once

#include "engine/scene/node2d.h"

// The view of the world canvas: centred on its position plus offset, magnified by zoom (2 shows the world
// twice as large). The first camera to enter the tree becomes the viewport's current one.
class Camera2D : public Node2D {
    QCLASS(Camera2D, Node2D)
public:
    Vector2 get_offset() const { return _offset; }
    void set_offset(Vector2 offset) { _offset = offset; }
    Vector2 get_zoom() const { return _zoom; }
    // A zero component would divide by zero in the inverse view; it is kept tiny instead.
    void set_zoom(Vector2 zoom);
    bool is_enabled() const { return _enabled; }
    void set_enabled(bool enabled) { _enabled = enabled; }

    void make_current();
    bool is_current() const;

    // The world point at the screen's centre.
    Vector2 get_screen_center_position() const;
    Transform2D get_canvas_transform_for(Vector2 viewport_size) const;
    Vector2 screen_to_world(Vector2 screen) const;
    Vector2 world_to_screen(Vector2 world) const;
    // The world rectangle that the viewport shows through this camera.
    Rect2 get_visible_world_rect() const;

    void _enter_tree() override;
    void _exit_tree() override;

    static void _bind(ClassInfo& info);

private:
    Vector2 _viewport_size() const;

    Vector2 _offset;
    Vector2 _zoom{1, 1};
    bool _enabled = true;
};
