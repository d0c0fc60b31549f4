#pragma once

#include <memory>

#include "engine/render/texture2d.h"
#include "engine/scene/node2d.h"

// A picture in the world: a whole texture, a region of it, or one frame of a grid of frames.
class Sprite2D : public Node2D {
    QCLASS(Sprite2D, Node2D)
public:
    std::shared_ptr<Texture2D> get_texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture2D> texture);
    bool is_centered() const { return _centered; }
    void set_centered(bool centered);
    Vector2 get_offset() const { return _offset; }
    void set_offset(Vector2 offset);
    bool is_flipped_h() const { return _flip_h; }
    void set_flip_h(bool flip);
    bool is_flipped_v() const { return _flip_v; }
    void set_flip_v(bool flip);
    bool is_region_enabled() const { return _region_enabled; }
    void set_region_enabled(bool enabled);
    Rect2 get_region_rect() const { return _region_rect; }
    void set_region_rect(Rect2 rect);
    // The frame grid over the texture (or region); frames count left to right, then top to bottom.
    int get_hframes() const { return _hframes; }
    void set_hframes(int count);
    int get_vframes() const { return _vframes; }
    void set_vframes(int count);
    int get_frame() const { return _frame; }
    // Clamped to the grid.
    void set_frame(int frame);

    // The drawn rectangle in the sprite's own coordinates (before flipping).
    Rect2 get_rect() const;

    void _draw() override;

    Signal<> frame_changed;
    Signal<> texture_changed;

    static void _bind(ClassInfo& info);

private:
    std::shared_ptr<Texture2D> _texture;
    bool _centered = true;
    Vector2 _offset;
    bool _flip_h = false;
    bool _flip_v = false;
    bool _region_enabled = false;
    Rect2 _region_rect;
    int _hframes = 1;
    int _vframes = 1;
    int _frame = 0;
};
