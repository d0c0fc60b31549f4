#pragma once

#include "engine/core/transform2d.h"
#include "engine/scene/node.h"

// A separate canvas drawn above or below the world by its integer layer (the world is layer 0). The
// interface sits in one so it stays put while the camera moves; a layer that follows the viewport moves
// with the camera instead.
class CanvasLayer : public Node {
    QCLASS(CanvasLayer, Node)
public:
    int get_layer() const { return _layer; }
    void set_layer(int layer) { _layer = layer; }
    bool is_visible() const { return _visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }

    Vector2 get_offset() const { return _offset; }
    void set_offset(Vector2 offset) { _offset = offset; }
    double get_rotation() const { return _rotation; }
    void set_rotation(double rotation) { _rotation = rotation; }
    Vector2 get_scale() const { return _scale; }
    void set_scale(Vector2 scale) { _scale = scale; }
    Transform2D get_transform() const { return Transform2D::from_parts(_offset, _rotation, _scale); }

    bool is_following_viewport() const { return _follow_viewport; }
    void set_follow_viewport(bool follow) { _follow_viewport = follow; }
    // From this layer's canvas to the screen.
    Transform2D get_final_transform() const;

    Signal<> visibility_changed;

    static void _bind(ClassInfo& info);

private:
    int _layer = 1;
    bool _visible = true;
    bool _follow_viewport = false;
    Vector2 _offset;
    double _rotation = 0.0;
    Vector2 _scale{1, 1};
};
