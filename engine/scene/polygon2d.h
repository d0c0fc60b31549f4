#pragma once

#include <memory>
#include <vector>

#include "engine/render/texture2d.h"
#include "engine/scene/node2d.h"

// A filled polygon, plain, with a colour per point, or textured with a uv per point (in texture pixels).
class Polygon2D : public Node2D {
    QCLASS(Polygon2D, Node2D)
public:
    const std::vector<Vector2>& get_polygon() const { return _polygon; }
    void set_polygon(std::vector<Vector2> polygon);
    Color get_color() const { return _color; }
    void set_color(Color color);
    // One colour per point, multiplied with `color`; ignored unless it has one for every point.
    const std::vector<Color>& get_vertex_colors() const { return _vertex_colors; }
    void set_vertex_colors(std::vector<Color> colors);
    // Texture pixels per point; without them the polygon's own points are used as uvs.
    const std::vector<Vector2>& get_uv() const { return _uv; }
    void set_uv(std::vector<Vector2> uv);
    std::shared_ptr<Texture2D> get_texture() const { return _texture; }
    void set_texture(std::shared_ptr<Texture2D> texture);
    Vector2 get_offset() const { return _offset; }
    void set_offset(Vector2 offset);

    void _draw() override;

    static void _bind(ClassInfo& info);

private:
    std::vector<Vector2> _polygon;
    Color _color{1, 1, 1, 1};
    std::vector<Color> _vertex_colors;
    std::vector<Vector2> _uv;
    std::shared_ptr<Texture2D> _texture;
    Vector2 _offset;
};
