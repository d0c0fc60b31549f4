#pragma once

#include <memory>

#include "engine/render/texture2d.h"
#include "engine/scene/node2d.h"

// A light on the world canvas: its texture (a soft dot) scaled around the node, tinted by colour and
// energy, added to (or taken from, or blended over) the light the canvas's items are multiplied by.
// It reaches items whose light_mask shares a bit with range_item_cull_mask, and with shadows on it is
// stopped by LightOccluder2D polygons of a matching occluder_light_mask.
class PointLight2D : public Node2D {
    QCLASS(PointLight2D, Node2D)
public:
    PointLight2D() { _lighting_node = true; }
    enum BlendMode { BLEND_MODE_ADD, BLEND_MODE_SUB, BLEND_MODE_MIX };

    bool is_enabled() const { return _enabled; }
    void set_enabled(bool enabled) { _enabled = enabled; }
    std::shared_ptr<Texture2D> get_texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture2D> texture) { _texture = std::move(texture); }
    double get_texture_scale() const { return _texture_scale; }
    void set_texture_scale(double scale) { _texture_scale = scale; }
    Color get_color() const { return _color; }
    void set_color(Color color) { _color = color; }
    double get_energy() const { return _energy; }
    void set_energy(double energy) { _energy = energy; }
    // Moves the texture's centre away from the node, in the node's coordinates.
    Vector2 get_offset() const { return _offset; }
    void set_offset(Vector2 offset) { _offset = offset; }
    BlendMode get_blend_mode() const { return _blend_mode; }
    void set_blend_mode(BlendMode mode) { _blend_mode = mode; }
    int get_item_cull_mask() const { return _item_cull_mask; }
    void set_item_cull_mask(int mask) { _item_cull_mask = mask; }
    bool is_shadow_enabled() const { return _shadow_enabled; }
    void set_shadow_enabled(bool enabled) { _shadow_enabled = enabled; }

    static void _bind(ClassInfo& info);

private:
    std::shared_ptr<Texture2D> _texture;
    double _texture_scale = 1.0;
    double _energy = 1.0;
    Color _color{1, 1, 1, 1};
    Vector2 _offset;
    BlendMode _blend_mode = BLEND_MODE_ADD;
    int _item_cull_mask = 1;
    bool _enabled = true;
    bool _shadow_enabled = false;
};
