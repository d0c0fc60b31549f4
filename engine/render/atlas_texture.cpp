#include "engine/render/atlas_texture.h"

#include <algorithm>

QCLASS_IMPL(AtlasTexture)

namespace {

// The overlap of two rectangles; zero size when they do not meet.
Rect2 intersection(const Rect2& a, const Rect2& b) {
    float x0 = std::max(a.position.x, b.position.x), y0 = std::max(a.position.y, b.position.y);
    float x1 = std::min(a.end().x, b.end().x), y1 = std::min(a.end().y, b.end().y);
    if (x1 <= x0 || y1 <= y0) return Rect2(x0, y0, 0, 0);
    return Rect2(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

Rect2 AtlasTexture::get_base_region() const {
    if (!_atlas) return Rect2();
    Rect2 clipped = intersection(_region, Rect2(Vector2(), _atlas->get_size()));
    Rect2 atlas_base = _atlas->get_base_region();
    return Rect2(clipped.position + atlas_base.position, clipped.size);
}

bool AtlasTexture::get_rect_region(const Rect2& dst, const Rect2& src, Rect2& out_dst, Rect2& out_src) const {
    if (!_atlas || src.size.x == 0 || src.size.y == 0) return false;
    // The source in the atlas's pixels, cut to the part of the region that lies on the atlas.
    Rect2 in_atlas(src.position + _region.position, src.size);
    Rect2 valid = intersection(_region, Rect2(Vector2(), _atlas->get_size()));
    Rect2 cut = intersection(in_atlas, valid);
    if (cut.size.x <= 0 || cut.size.y <= 0) return false;
    // The destination shrinks in proportion, keeping each texel where the unclipped draw would put it.
    Vector2 scale(dst.size.x / src.size.x, dst.size.y / src.size.y);
    Rect2 new_dst(dst.position + (cut.position - in_atlas.position) * scale, cut.size * scale);
    return _atlas->get_rect_region(new_dst, cut, out_dst, out_src);
}
