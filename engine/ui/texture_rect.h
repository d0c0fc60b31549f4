#pragma once

#include <memory>

#include "engine/render/texture2d.h"
#include "engine/ui/control.h"

// A texture drawn in the control's box by one of the stretch rules.
class TextureRect : public Control {
    QCLASS(TextureRect, Control)
public:
    enum StretchMode {
        STRETCH_SCALE,
        STRETCH_TILE,
        STRETCH_KEEP,
        STRETCH_KEEP_CENTERED,
        STRETCH_KEEP_ASPECT,
        STRETCH_KEEP_ASPECT_CENTERED,
        STRETCH_KEEP_ASPECT_COVERED,
    };
    enum ExpandMode { EXPAND_KEEP_SIZE, EXPAND_IGNORE_SIZE };

    TextureRect();
    std::shared_ptr<Texture2D> get_texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture2D> texture);
    StretchMode stretch_mode = STRETCH_SCALE;
    void set_expand_mode(ExpandMode mode);
    bool flip_h = false;
    bool flip_v = false;
    // Where the texture lands inside the box, and the part of the texture shown there.
    void get_draw_rects(Rect2& dst, Rect2& src) const;
    Vector2 get_minimum_size() const override;
    void _draw() override;

private:
    std::shared_ptr<Texture2D> _texture;
    ExpandMode _expand = EXPAND_KEEP_SIZE;
};
