/*
 * Records canvas drawing twice over: as the command that was asked for, and as triangles ready for
 * batching. Lines, outlines and arcs become strips in _strip, polygons go through ear clipping,
 * and filled rectangles, discs, sprites and glyphs build their own triangles. These paths all end
 * in append_triangles, which applies the draw transform, picks the surface, grows the bounds and
 * renumbers the recording. Order matters: a transform affects only what is added after it, and
 * clear resets it along with the triangles. Helpers that relabel or drop the last command rely on
 * the call before them having pushed exactly one.
 */
#include "engine/render/canvas_draw_list.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/render/font.h"
#include "engine/render/image_texture.h"

namespace {

// Recordings are numbered across every list, so a list freed and another made at its address never look
// alike.
std::atomic<uint64_t> next_version{1};

constexpr float FEATHER = 1.0f;  // pixels of fade at the edge of a smoothed line

// No colours means white, one colour serves every point, and a list that is too short repeats its
// last entry: with 3 colours, point 5 gets colours[2].
Color color_at(const std::vector<Color>& colors, size_t i) {
    if (colors.empty()) return Color(1, 1, 1, 1);
    return colors.size() == 1 ? colors[0] : colors[std::min(i, colors.size() - 1)];
}

// Shoelace sum over the edges, with j trailing i by one and starting at the last point to close
// the loop. The sign tells the winding: (0,0), (2,0), (2,2), (0,2) gives +4, and the reverse order
// gives -4. Without points the loop never runs, so the wrapped start of j is not used.
float signed_area(const std::vector<Vector2>& p) {
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a * 0.5f;
}

// The three cross products share a sign when p is inside, whichever way the triangle winds. Zero
// counts as neither sign, so a point on an edge is inside too.
bool point_in_triangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
    float d1 = (p - a).cross(b - a), d2 = (p - b).cross(c - b), d3 = (p - c).cross(a - c);
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Ear clipping of a simple polygon; the blobs and map discs the game draws are at most a few dozen points.
std::vector<uint32_t> triangulate(const std::vector<Vector2>& p) {
    // The result indexes into p and holds n - 2 triangles for n >= 3, however many ears were
    // found, because the closing fan covers whatever remains.
    std::vector<uint32_t> out;
    size_t n = p.size();
    if (n < 3) return out;
    std::vector<uint32_t> v(n);
    bool ccw = signed_area(p) > 0;
    // Walks clockwise input backwards so that the signed area of the order in v is positive. The
    // convexity test below depends on that, since a positive cross product then means a convex
    // corner.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint32_t>(ccw ? i : n - 1 - i);
    size_t guard = 0;
    // A pass either clips one ear or leaves the loop, so n points need at most n - 3 passes and
    // the guard is only an upper bound.
    while (v.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < v.size(); ++i) {
            uint32_t a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
            if ((p[b] - p[a]).cross(p[c] - p[b]) <= 0) continue;  // reflex corner: not an ear
            bool inside = false;
            // Another corner inside or on the edge of a, b, c means the cut could cross the
            // outline, so the corner is passed over for now and may become an ear after later
            // clips.
            for (uint32_t o : v)
                if (o != a && o != b && o != c && point_in_triangle(p[o], p[a], p[b], p[c])) {
                    inside = true;
                    break;
                }
            if (inside) continue;
            out.insert(out.end(), {a, b, c});
            // The erase shifts the later entries, so the search starts again from the front
            // instead of going on with i.
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate or self-crossing: the rest is drawn as a fan
    }
    // In the ordinary case three corners are left and the fan emits just the last triangle.
    for (size_t i = 1; i + 1 < v.size(); ++i) out.insert(out.end(), {v[0], v[i], v[i + 1]});
    return out;
}

}  // namespace

// Relaxed order is enough because only the uniqueness of the number matters; it publishes no other
// data.
void CanvasDrawList::_changed() {
    _version = next_version.fetch_add(1, std::memory_order_relaxed);
}

// Takes a new version even when the list was already empty. The draw transform goes back to
// identity as well, so a redraw must set its own again.
void CanvasDrawList::clear() {
    _changed();
    commands.clear();
    vertices.clear();
    indices.clear();
    surfaces.clear();
    bounds = Rect2();
    has_bounds = false;
    _transform = Transform2D();
    _identity = true;
}

// Replaces the current transform instead of multiplying onto it. Triangles already recorded stay
// as they are, so the version does not change here.
void CanvasDrawList::set_transform(const Transform2D& t) {
    DrawCommand cmd;
    cmd.type = DrawCommand::SET_TRANSFORM;
    cmd.transform = t;
    commands.push_back(std::move(cmd));
    _transform = t;
    // Remembered so that append_triangles can skip the multiplication for the common untransformed
    // item.
    _identity = t == Transform2D();
}

// The indices in idx count from the start of verts, not from the start of the list. verts must not
// point into this list's own vertices, because push_back may move them while they are being read.
void CanvasDrawList::append_triangles(const std::shared_ptr<Texture2D>& texture, const CanvasVertex* verts,
                                      size_t vert_count, const uint32_t* idx, size_t idx_count) {
    // Returns before the version changes, so an empty shape does not make the recording look new.
    if (vert_count == 0 || idx_count == 0) return;
    _changed();
    const ImageTexture* base = texture ? texture->get_base() : nullptr;
    // Surfaces are compared by base texture and filter, not by handle, so regions of one image
    // drawn in a row share a surface. Only the last surface can grow: that keeps drawing order and
    // leaves each surface's indices in one unbroken run.
    if (surfaces.empty() ||
        (surfaces.back().texture ? surfaces.back().texture->get_base() : nullptr) != base ||
        (surfaces.back().texture && texture &&
         surfaces.back().texture->get_filter() != texture->get_filter()))
        surfaces.push_back(DrawSurface{texture, static_cast<uint32_t>(indices.size()), 0,
                                       static_cast<uint32_t>(vertices.size()), 0});
    // Shifts the caller's indices to their place in the list: with 8 vertices already present, 0,
    // 1, 2 become 8, 9, 10.
    uint32_t first = static_cast<uint32_t>(vertices.size());
    for (size_t i = 0; i < vert_count; ++i) {
        CanvasVertex v = verts[i];
        if (!_identity) v.position = _transform.xform(v.position);
        vertices.push_back(v);
        // The first vertex starts the box at its own position; expanding a default Rect2 instead
        // would pull that rectangle's position into the bounds. The box is grown after the
        // transform, so it matches the stored vertices.
        if (!has_bounds) {
            bounds = Rect2(v.position, Vector2());
            has_bounds = true;
        } else {
            bounds = bounds.expand(v.position);
        }
    }
    for (size_t i = 0; i < idx_count; ++i) indices.push_back(first + idx[i]);
    surfaces.back().index_count += static_cast<uint32_t>(idx_count);
    surfaces.back().vertex_count += static_cast<uint32_t>(vert_count);
}

// Builds a ribbon along the points, one row of vertices per point, and joins neighbouring rows
// with quads. Fewer than two points draw nothing, and a width of zero or less draws as 1.
void CanvasDrawList::_strip(const std::vector<Vector2>& pts, const std::vector<Color>& colors, float width,
                            bool antialiased, bool closed) {
    size_t n = pts.size();
    if (n < 2) return;
    if (width <= 0) width = 1.0f;
    float half = width * 0.5f;
    std::vector<CanvasVertex> verts;
    std::vector<uint32_t> idx;
    // A closed line gets one more row that repeats point 0, so the last quad ends on the same
    // mitred corner the first one starts from.
    size_t rows = closed ? n + 1 : n;
    // Each point gets a row of vertices across the line: [outer feather] left, right [outer feather].
    int per_row = antialiased ? 4 : 2;
    for (size_t r = 0; r < rows; ++r) {
        size_t i = r % n;
        Vector2 p = pts[i];
        bool has_prev = closed || i > 0, has_next = closed || i + 1 < n;
        Vector2 dprev = has_prev ? (p - pts[(i + n - 1) % n]).normalized() : Vector2();
        Vector2 dnext = has_next ? (pts[(i + 1) % n] - p).normalized() : Vector2();
        // Each direction turned by a quarter: a segment running along (1, 0) has the normal (0,
        // 1).
        Vector2 nprev = Vector2(-dprev.y, dprev.x), nnext = Vector2(-dnext.y, dnext.x);
        Vector2 normal;
        float scale = 1.0f;
        if (has_prev && has_next) {
            normal = (nprev + nnext).normalized();
            // When the line doubles straight back the two normals cancel, so the outgoing one is
            // used and the scale comes out as 1.
            if (normal.is_zero_approx()) normal = nnext;
            float cosang = normal.dot(nnext);
            // Dividing by the cosine keeps the ribbon at full width through a bend. A right-angle
            // turn gives a cosine of about 0.707 and a scale of 1.414, so a half width of 5
            // reaches 7.07 along the mitre.
            scale = cosang > 0.25f ? 1.0f / cosang : 4.0f;  // miter, limited at sharp turns
        } else {
            normal = has_next ? nnext : nprev;
        }
        Color c = color_at(colors, i);
        Color clear = c.with_alpha(0);
        Vector2 off = normal * (half * scale);
        // The fade lies outside the asked width: a smoothed line of width 4 covers 6 units, 2 + 1
        // on either side.
        Vector2 feather = normal * (FEATHER * scale);
        if (antialiased) verts.push_back({p + off + feather, {}, clear});
        verts.push_back({p + off, {}, c});
        verts.push_back({p - off, {}, c});
        if (antialiased) verts.push_back({p - off - feather, {}, clear});
        if (r == 0) continue;
        // Rows are numbered in the order they were pushed, so a and b are the first vertices of
        // the previous and the current row. Two vertices per row make one quad between them, four
        // make three.
        uint32_t a = static_cast<uint32_t>((r - 1) * per_row), b = static_cast<uint32_t>(r * per_row);
        for (int k = 0; k + 1 < per_row; ++k)
            idx.insert(idx.end(), {a + k, a + k + 1, b + k + 1, a + k, b + k + 1, b + k});
    }
    append_triangles(nullptr, verts.data(), verts.size(), idx.data(), idx.size());
}

void CanvasDrawList::add_line(Vector2 from, Vector2 to, Color color, float width, bool antialiased) {
    DrawCommand cmd;
    cmd.type = DrawCommand::LINE;
    cmd.points = {from, to};
    cmd.color = color;
    cmd.width = width;
    cmd.antialiased = antialiased;
    commands.push_back(std::move(cmd));
    _strip({from, to}, {color}, width, antialiased, false);
}

void CanvasDrawList::add_polyline(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                                  float width, bool antialiased, bool closed) {
    DrawCommand cmd;
    cmd.type = DrawCommand::POLYLINE;
    cmd.points = points;
    cmd.colors = colors;
    cmd.width = width;
    cmd.antialiased = antialiased;
    commands.push_back(std::move(cmd));
    _strip(points, colors, width, antialiased, closed);
}

void CanvasDrawList::add_multiline(const std::vector<Vector2>& points, Color color, float width,
                                   bool antialiased) {
    DrawCommand cmd;
    cmd.type = DrawCommand::MULTILINE;
    cmd.points = points;
    cmd.color = color;
    cmd.width = width;
    cmd.antialiased = antialiased;
    commands.push_back(std::move(cmd));
    // Each pair is a strip of its own, without mitred joins between pairs. An odd last point stays
    // in the command but draws nothing.
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        _strip({points[i], points[i + 1]}, {color}, width, antialiased, false);
}

void CanvasDrawList::add_rect(Rect2 rect, Color color, bool filled, float width, bool antialiased) {
    DrawCommand cmd;
    cmd.type = DrawCommand::RECT;
    cmd.rect = rect;
    cmd.color = color;
    cmd.filled = filled;
    cmd.width = width;
    cmd.antialiased = antialiased;
    commands.push_back(std::move(cmd));
    Vector2 a = rect.position, b = rect.end();
    if (!filled) {
        // The outline is centred on the rectangle's edge, so half of its width falls outside rect.
        _strip({a, Vector2(b.x, a.y), b, Vector2(a.x, b.y)}, {color}, width, antialiased, true);
        return;
    }
    // A filled rectangle ignores width and antialiased; they are kept only in the command.
    CanvasVertex v[4] = {
        {a, {}, color}, {Vector2(b.x, a.y), {}, color}, {b, {}, color}, {Vector2(a.x, b.y), {}, color}};
    uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    append_triangles(nullptr, v, 4, idx, 6);
}

void CanvasDrawList::add_circle(Vector2 center, float radius, Color color, bool filled, float width,
                                bool antialiased) {
    DrawCommand cmd;
    cmd.type = DrawCommand::CIRCLE;
    cmd.points = {center};
    cmd.radius = radius;
    cmd.color = color;
    cmd.filled = filled;
    cmd.width = width;
    cmd.antialiased = antialiased;
    commands.push_back(std::move(cmd));
    // One segment per unit of radius within the limits: radius 10 gives 16, 40 gives 40 and 500
    // gives 96. The draw transform is not considered, so a disc scaled up by it keeps its segment
    // count.
    int segments = std::clamp(static_cast<int>(radius), 16, 96);
    std::vector<Vector2> ring(segments);
    for (int i = 0; i < segments; ++i)
        ring[i] = center + Vector2::from_angle(6.283185307179586 * i / segments) * radius;
    if (!filled) {
        _strip(ring, {color}, width, antialiased, true);
        return;
    }
    std::vector<CanvasVertex> verts;
    std::vector<uint32_t> idx;
    // The centre is vertex 0 and the ring starts at 1, which is where the 1 + offsets below come
    // from. The modulo closes the fan: with 16 segments the last triangle is 0, 16, 1.
    verts.push_back({center, {}, color});
    for (const Vector2& p : ring) verts.push_back({p, {}, color});
    for (int i = 0; i < segments; ++i)
        idx.insert(idx.end(),
                   {0u, static_cast<uint32_t>(1 + i), static_cast<uint32_t>(1 + (i + 1) % segments)});
    if (antialiased) {
        // Taken before the outer ring is pushed, so base + i is the faded partner of ring vertex 1
        // + i.
        uint32_t base = static_cast<uint32_t>(verts.size());
        for (const Vector2& p : ring)
            verts.push_back({p + (p - center).normalized() * FEATHER, {}, color.with_alpha(0)});
        for (int i = 0; i < segments; ++i) {
            uint32_t a = 1 + i, b = 1 + (i + 1) % segments, fa = base + i, fb = base + (i + 1) % segments;
            idx.insert(idx.end(), {a, fa, fb, a, fb, b});
        }
    }
    append_triangles(nullptr, verts.data(), verts.size(), idx.data(), idx.size());
}

void CanvasDrawList::add_arc(Vector2 center, float radius, double start_angle, double end_angle,
                             int point_count, Color color, float width, bool antialiased) {
    DrawCommand cmd;
    cmd.type = DrawCommand::ARC;
    cmd.points = {center};
    cmd.radius = radius;
    cmd.start_angle = start_angle;
    cmd.end_angle = end_angle;
    cmd.point_count = point_count;
    cmd.color = color;
    cmd.width = width;
    cmd.antialiased = antialiased;
    commands.push_back(std::move(cmd));
    // Also keeps the division by point_count - 1 below from reaching zero. Both end angles are
    // included, so 5 points make 4 equal steps.
    if (point_count < 2) return;
    std::vector<Vector2> pts(point_count);
    for (int i = 0; i < point_count; ++i)
        pts[i] =
            center +
            Vector2::from_angle(start_angle + (end_angle - start_angle) * i / (point_count - 1)) * radius;
    _strip(pts, {color}, width, antialiased, false);
}

void CanvasDrawList::add_polygon(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                                 const std::vector<Vector2>& uvs, std::shared_ptr<Texture2D> texture) {
    DrawCommand cmd;
    cmd.type = DrawCommand::POLYGON;
    cmd.points = points;
    cmd.colors = colors;
    cmd.uvs = uvs;
    cmd.texture = texture;
    commands.push_back(std::move(cmd));
    if (points.size() < 3) return;
    std::vector<uint32_t> idx = triangulate(points);
    std::vector<CanvasVertex> verts(points.size());
    // uvs are given over the texture's own region and must end up relative to the base image. For
    // a region at (64, 0) of size 32x32 in a 128x64 base, uv (0.5, 0.5) becomes pixel (80, 16) and
    // then (0.625, 0.25). Without a texture the values pass through unchanged.
    Rect2 region = texture ? texture->get_base_region() : Rect2(0, 0, 1, 1);
    Vector2 base_size = texture && texture->get_base() ? texture->get_base()->get_size() : Vector2(1, 1);
    for (size_t i = 0; i < points.size(); ++i) {
        // Points beyond the end of uvs use (0, 0). Vertices stay in the order of points, so the
        // triangulation's indices fit them directly.
        Vector2 uv = i < uvs.size() ? uvs[i] : Vector2();
        verts[i] = {points[i], (region.position + uv * region.size) / base_size, color_at(colors, i)};
    }
    append_triangles(texture, verts.data(), verts.size(), idx.data(), idx.size());
}

void CanvasDrawList::add_primitive(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                                   const std::vector<Vector2>& uvs, std::shared_ptr<Texture2D> texture) {
    // A single point becomes a 1x1 square with the point at its corner, in the item's units before
    // the draw transform.
    if (points.size() == 1) {
        DrawCommand cmd;
        cmd.type = DrawCommand::PRIMITIVE;
        cmd.points = points;
        cmd.colors = colors;
        commands.push_back(std::move(cmd));
        Color c = color_at(colors, 0);
        Vector2 p = points[0];
        CanvasVertex v[4] = {
            {p, {}, c}, {p + Vector2(1, 0), {}, c}, {p + Vector2(1, 1), {}, c}, {p + Vector2(0, 1), {}, c}};
        uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
        append_triangles(nullptr, v, 4, idx, 6);
        return;
    }
    if (points.size() == 2) {
        add_line(points[0], points[1], color_at(colors, 0), 1.0f, false);
        // add_line has just pushed its own command; relabelling it keeps the record true to the
        // call that was made.
        commands.back().type = DrawCommand::PRIMITIVE;
        return;
    }
    // More than four points leave no trace, not even a command.
    if (points.size() > 4) return;
    add_polygon(points, colors, uvs, std::move(texture));
    commands.back().type = DrawCommand::PRIMITIVE;
}

void CanvasDrawList::add_texture(std::shared_ptr<Texture2D> texture, Vector2 position, Color modulate) {
    // A null texture records nothing here, whereas add_texture_rect_region keeps a command for it.
    if (!texture) return;
    Vector2 size = texture->get_size();
    add_texture_rect_region(texture, Rect2(position, size), Rect2(Vector2(), size), modulate);
    commands.back().type = DrawCommand::TEXTURE;
}

void CanvasDrawList::add_texture_rect_region(std::shared_ptr<Texture2D> texture, Rect2 rect, Rect2 src_rect,
                                             Color modulate, bool transpose) {
    // Built in place: sprites and glyphs record one of these each, every redraw.
    DrawCommand& cmd = commands.emplace_back();
    cmd.type = DrawCommand::TEXTURE_RECT;
    cmd.rect = rect;
    cmd.src_rect = src_rect;
    cmd.color = modulate;
    if (!texture || !texture->get_base()) {
        cmd.texture = std::move(texture);
        return;
    }
    // The command keeps the signed size as asked; the geometry works with a positive rectangle and
    // these two flags.
    bool flip_h = rect.size.x < 0, flip_v = rect.size.y < 0;
    Rect2 dst = rect;
    // A negative size mirrors the picture in place.
    if (flip_h) dst.size.x = -dst.size.x;
    if (flip_v) dst.size.y = -dst.size.y;
    Rect2 d, s;
    // On false the command stays on record without triangles.
    if (!texture->get_rect_region(dst, src_rect, d, s)) {
        cmd.texture = std::move(texture);
        return;
    }
    // A mirrored draw mirrors what the clipping kept, too.
    if (flip_h) d.position.x = dst.position.x + (dst.end().x - d.end().x);
    // For example, if x 0..100 is clipped to 10..100, the mirrored picture must cover 0..90, so
    // the gap changes sides.
    if (flip_v) d.position.y = dst.position.y + (dst.end().y - d.end().y);
    Vector2 bs = texture->get_base()->get_size();
    float u0 = s.position.x / bs.x, v0 = s.position.y / bs.y, u1 = s.end().x / bs.x, v1 = s.end().y / bs.y;
    // Only the uvs are swapped; the corners keep their order, so the winding is the same for
    // mirrored and plain draws.
    if (flip_h) std::swap(u0, u1);
    if (flip_v) std::swap(v0, v1);
    Vector2 a = d.position, b = d.end();
    CanvasVertex v[4] = {{a, {u0, v0}, modulate},
                         {Vector2(b.x, a.y), {u1, v0}, modulate},
                         {b, {u1, v1}, modulate},
                         {Vector2(a.x, b.y), {u0, v1}, modulate}};
    // Exchanging the uvs of the two off-diagonal corners flips the picture across its main
    // diagonal, swapping its axes.
    if (transpose) std::swap(v[1].uv, v[3].uv);
    uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    append_triangles(texture, v, 4, idx, 6);
    // Moved last because the texture is needed until here. cmd is still valid, as append_triangles
    // never adds to commands.
    cmd.texture = std::move(texture);
}

void CanvasDrawList::add_string(const std::shared_ptr<Font>& font, Vector2 position, const String& text,
                                HorizontalAlignment alignment, float width, int font_size, Color color,
                                int outline_size, Color outline_color) {
    DrawCommand cmd;
    cmd.type = DrawCommand::STRING;
    cmd.points = {position};
    cmd.text = text;
    cmd.alignment = alignment;
    cmd.width = width;
    cmd.font_size = font_size;
    cmd.color = color;
    cmd.outline_size = outline_size;
    cmd.outline_color = outline_color;
    commands.push_back(std::move(cmd));
    if (!font || text.empty() || font_size <= 0) return;
    Vector2 pen = position;
    if (width > 0 && alignment != HORIZONTAL_ALIGNMENT_LEFT) {
        float w = font->get_string_size(text, font_size).x;
        // Width only places the text and does not wrap or clip it. With width 100 and text 41
        // wide, centring shifts by 29 and right alignment by 59; text wider than the width starts
        // left of position.
        pen.x += alignment == HORIZONTAL_ALIGNMENT_CENTER ? std::floor((width - w) * 0.5f) : width - w;
    }
    // The outline goes underneath the letters, so a pass of its own comes first.
    for (int pass = outline_size > 0 ? 0 : 1; pass < 2; ++pass) {
        int outline = pass == 0 ? outline_size : 0;
        Color c = pass == 0 ? outline_color : color;
        // Both passes start from the same pen, which keeps the outline under its letters.
        Vector2 p = pen;
        uint32_t prev = 0;
        for (uint32_t cp : Font::decode_utf8(text)) {
            p.x += font->get_kerning(prev, cp, font_size);
            prev = cp;
            const Font::Glyph& g = font->get_glyph(cp, font_size, outline);
            // A glyph without a picture, such as a space, draws nothing but still advances the
            // pen.
            if (g.texture && g.size.x > 0 && g.size.y > 0) {
                // Only the drawn position is rounded; p keeps its fraction, so rounding errors do
                // not add up along the string.
                Vector2 at = Vector2(std::round(p.x + g.offset.x), std::round(p.y + g.offset.y));
                add_texture_rect_region(g.texture, Rect2(at, g.size), g.region, c);
                commands.pop_back();  // glyphs are part of the string, not commands of their own
            }
            p.x += g.advance;
        }
    }
}
