/*
 * Fits a texture into the control's box by choosing a target rectangle and the part of the texture
 * to show in it. get_draw_rects makes that choice from the stretch mode, and _draw applies the
 * flips and paints. Tiling is the exception: it works out its own rectangles and repeats the
 * texture over the box.
 */
#include "engine/ui/texture_rect.h"

#include <algorithm>
#include <cmath>

QCLASS_IMPL(TextureRect)

TextureRect::TextureRect() {
    set_mouse_filter(MOUSE_FILTER_PASS);
}

void TextureRect::set_texture(std::shared_ptr<Texture2D> texture) {
    _texture = std::move(texture);
    update_minimum_size();
}

void TextureRect::set_expand_mode(ExpandMode mode) {
    _expand = mode;
    update_minimum_size();
}

Vector2 TextureRect::get_minimum_size() const {
    // Ignoring the texture's size lets a layout make the control smaller than its picture.
    if (!_texture || _expand == EXPAND_IGNORE_SIZE) return Vector2();
    return _texture->get_size();
}

void TextureRect::get_draw_rects(Rect2& dst, Rect2& src) const {
    Vector2 box = get_size();
    Vector2 tex = _texture ? _texture->get_size() : Vector2();
    // The whole texture over the whole box is the starting point, and modes without a case below
    // keep it. An empty texture returns before the divisions by its size.
    dst = Rect2(Vector2(), box);
    src = Rect2(Vector2(), tex);
    if (tex.x <= 0 || tex.y <= 0) return;
    switch (stretch_mode) {
        case STRETCH_KEEP:
            dst = Rect2(Vector2(), tex);
            break;
        case STRETCH_KEEP_CENTERED:
            dst = Rect2(((box - tex) / 2).floor(), tex);
            break;
        case STRETCH_KEEP_ASPECT:
        case STRETCH_KEEP_ASPECT_CENTERED: {
            // The smaller scale keeps all of the texture inside: 50 by 50 in a 200 by 100 box
            // gives scale 2 and a 100 by 100 picture, at x = 50 when centred.
            float s = std::min(box.x / tex.x, box.y / tex.y);
            Vector2 size = tex * s;
            Vector2 at = stretch_mode == STRETCH_KEEP_ASPECT_CENTERED ? (box - size) / 2 : Vector2();
            dst = Rect2(at, size);
            break;
        }
        case STRETCH_KEEP_ASPECT_COVERED: {
            // Fill the box and show the middle of the texture that fits it.
            float s = std::max(box.x / tex.x, box.y / tex.y);
            // Dividing by the scale turns the box into texture units: for the same sizes the scale
            // is 4, so 50 by 25 is shown, starting at y = 12.5.
            Vector2 shown = box / s;
            src = Rect2((tex - shown) / 2, shown);
            break;
        }
        default:
            break;
    }
}

void TextureRect::_draw() {
    if (!_texture) return;
    Rect2 dst, src;
    get_draw_rects(dst, src);
    if (flip_h) {
        // Moving the origin to the far edge makes the negative width span the same area as before,
        // only in reverse.
        dst.position.x += dst.size.x;
        dst.size.x = -dst.size.x;
    }
    if (flip_v) {
        dst.position.y += dst.size.y;
        dst.size.y = -dst.size.y;
    }
    if (stretch_mode == STRETCH_TILE) {
        Vector2 tex = _texture->get_size();
        for (float y = 0; y < get_size().y; y += tex.y)
            for (float x = 0; x < get_size().x; x += tex.x) {
                // Tiles at the far edges are cut, not squeezed: a width of 100 with tiles of 40
                // ends in a part 20 wide, taken from the tile's left side.
                Vector2 part(std::min(tex.x, get_size().x - x), std::min(tex.y, get_size().y - y));
                draw_texture_rect_region(_texture, Rect2(Vector2(x, y), part), Rect2(Vector2(), part));
            }
        return;
    }
    draw_texture_rect_region(_texture, dst, src);
}
