/*
 * Picks a piece of a texture and a place for it, and draws the one into the other. Setters only
 * store state and queue a redraw; _draw later works out both rectangles, taking size and placement
 * from get_rect. The frame index is the one value tied to others: it is clamped to the grid in
 * force when it is set, so the grid has to be set before the frame.
 */
#include "engine/scene/sprite2d.h"

#include <algorithm>

QCLASS_IMPL(Sprite2D)

void Sprite2D::_bind(ClassInfo& info) {
    info.property("centered", &Sprite2D::is_centered, &Sprite2D::set_centered);
    info.property("offset", &Sprite2D::get_offset, &Sprite2D::set_offset);
    info.property("flip_h", &Sprite2D::is_flipped_h, &Sprite2D::set_flip_h);
    info.property("flip_v", &Sprite2D::is_flipped_v, &Sprite2D::set_flip_v);
    info.property("region_enabled", &Sprite2D::is_region_enabled, &Sprite2D::set_region_enabled);
    info.property("region_rect", &Sprite2D::get_region_rect, &Sprite2D::set_region_rect);
    info.property("hframes", &Sprite2D::get_hframes, &Sprite2D::set_hframes);
    info.property("vframes", &Sprite2D::get_vframes, &Sprite2D::set_vframes);
    info.property("frame", &Sprite2D::get_frame, &Sprite2D::set_frame);
}

void Sprite2D::set_texture(std::shared_ptr<Texture2D> texture) {
    if (texture == _texture) return;
    _texture = std::move(texture);
    queue_redraw();
    texture_changed.emit();
}

void Sprite2D::set_centered(bool centered) {
    _centered = centered;
    queue_redraw();
}

void Sprite2D::set_offset(Vector2 offset) {
    _offset = offset;
    queue_redraw();
}

void Sprite2D::set_flip_h(bool flip) {
    _flip_h = flip;
    queue_redraw();
}

void Sprite2D::set_flip_v(bool flip) {
    _flip_v = flip;
    queue_redraw();
}

void Sprite2D::set_region_enabled(bool enabled) {
    _region_enabled = enabled;
    queue_redraw();
}

void Sprite2D::set_region_rect(Rect2 rect) {
    _region_rect = rect;
    queue_redraw();
}

void Sprite2D::set_hframes(int count) {
    _hframes = std::max(1, count);
    // A smaller grid can leave the index past its end, so it is clamped again: frame 7 of a 4 by 2
    // grid becomes frame 3 at 2 by 2, and frame_changed fires.
    set_frame(_frame);
    queue_redraw();
}

void Sprite2D::set_vframes(int count) {
    _vframes = std::max(1, count);
    set_frame(_frame);
    queue_redraw();
}

void Sprite2D::set_frame(int frame) {
    frame = std::clamp(frame, 0, _hframes * _vframes - 1);
    if (frame == _frame) return;
    _frame = frame;
    queue_redraw();
    frame_changed.emit();
}

Rect2 Sprite2D::get_rect() const {
    if (!_texture) return Rect2();
    Vector2 size = _region_enabled ? _region_rect.size : _texture->get_size();
    size = Vector2(size.x / _hframes, size.y / _vframes);
    Vector2 ofs = _offset;
    if (_centered) ofs -= size * 0.5f;
    return Rect2(ofs, size);
}

void Sprite2D::_draw() {
    if (!_texture) return;
    Rect2 dst = get_rect();
    Vector2 base = _region_enabled ? _region_rect.position : Vector2();
    // With 4 columns and 32 by 32 cells, frame 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so the
    // cell starts at (32, 32) within the texture or region.
    Vector2 cell(static_cast<float>(_frame % _hframes) * dst.size.x,
                 static_cast<float>(_frame / _hframes) * dst.size.y);
    Rect2 src(base + cell, dst.size);
    // Flipping negates the destination size, which must wait until src has copied the positive
    // one.
    if (_flip_h) dst.size.x = -dst.size.x;
    if (_flip_v) dst.size.y = -dst.size.y;
    draw_texture_rect_region(_texture, dst, src);
}
