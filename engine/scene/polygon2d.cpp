/*
 * Holds the data of a filled polygon and turns it into one draw_polygon call. The setters store
 * whatever they are given and queue a redraw; _draw combines the parts and settles arrays whose
 * lengths disagree.
 */
#include "engine/scene/polygon2d.h"

QCLASS_IMPL(Polygon2D)

void Polygon2D::_bind(ClassInfo& info) {
    info.property("color", &Polygon2D::get_color, &Polygon2D::set_color);
    info.property("offset", &Polygon2D::get_offset, &Polygon2D::set_offset);
}

void Polygon2D::set_polygon(std::vector<Vector2> polygon) {
    _polygon = std::move(polygon);
    queue_redraw();
}

void Polygon2D::set_color(Color color) {
    _color = color;
    queue_redraw();
}

void Polygon2D::set_vertex_colors(std::vector<Color> colors) {
    _vertex_colors = std::move(colors);
    queue_redraw();
}

void Polygon2D::set_uv(std::vector<Vector2> uv) {
    _uv = std::move(uv);
    queue_redraw();
}

void Polygon2D::set_texture(std::shared_ptr<Texture2D> texture) {
    _texture = std::move(texture);
    queue_redraw();
}

void Polygon2D::set_offset(Vector2 offset) {
    _offset = offset;
    queue_redraw();
}

void Polygon2D::_draw() {
    if (_polygon.size() < 3) return;
    std::vector<Vector2> points(_polygon.size());
    for (size_t i = 0; i < _polygon.size(); ++i) points[i] = _polygon[i] + _offset;
    std::vector<Color> colors;
    // Lengths are compared at draw time, so points and colours may be set in either order; on a
    // mismatch one colour serves the whole polygon.
    if (_vertex_colors.size() == _polygon.size()) {
        colors.resize(_polygon.size());
        for (size_t i = 0; i < _polygon.size(); ++i) colors[i] = _vertex_colors[i] * _color;
    } else {
        colors = {_color};
    }
    std::vector<Vector2> uvs;
    // An empty texture would make the division below divide by zero, so uvs stay empty for it.
    if (_texture && _texture->get_width() > 0 && _texture->get_height() > 0) {
        const std::vector<Vector2>& src = _uv.size() == _polygon.size() ? _uv : _polygon;
        Vector2 size = _texture->get_size();
        uvs.resize(src.size());
        // Pixels become fractions: (32, 16) on a 64 by 64 texture gives (0.5, 0.25).
        for (size_t i = 0; i < src.size(); ++i) uvs[i] = src[i] / size;
    }
    draw_polygon(points, colors, uvs, _texture);
}
