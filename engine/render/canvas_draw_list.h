#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform2d.h"
#include "engine/core/variant.h"
#include "engine/render/texture2d.h"

class Font;
class ImageTexture;

// Horizontal placement of a string in a given width.
enum HorizontalAlignment {
    HORIZONTAL_ALIGNMENT_LEFT,
    HORIZONTAL_ALIGNMENT_CENTER,
    HORIZONTAL_ALIGNMENT_RIGHT
};

// One corner of a drawn triangle, in the item's own coordinates; uv spans the base texture 0..1.
struct CanvasVertex {
    Vector2 position;
    Vector2 uv;
    Color color{1, 1, 1, 1};
};

// What a canvas item asked to draw, as the draw call named it, kept so tests and tools can read a
// picture's content without a GPU.
struct DrawCommand {
    enum Type {
        LINE,
        POLYLINE,
        MULTILINE,
        RECT,
        CIRCLE,
        ARC,
        POLYGON,
        PRIMITIVE,
        TEXTURE,
        TEXTURE_RECT,
        STRING,
        SET_TRANSFORM,
    };
    Type type = LINE;
    std::vector<Vector2> points;
    std::vector<Color> colors;
    std::vector<Vector2> uvs;
    Color color{1, 1, 1, 1};
    Rect2 rect;
    Rect2 src_rect;
    float width = -1.0f;
    bool filled = true;
    bool antialiased = false;
    float radius = 0.0f;
    double start_angle = 0.0;
    double end_angle = 0.0;
    int point_count = 0;
    std::shared_ptr<Texture2D> texture;
    String text;
    int font_size = 0;
    int outline_size = 0;
    Color outline_color{0, 0, 0, 1};
    HorizontalAlignment alignment = HORIZONTAL_ALIGNMENT_LEFT;
    Transform2D transform;
};

// A run of triangles that share one texture (none: plain colour).
struct DrawSurface {
    std::shared_ptr<Texture2D> texture;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
    // The vertices the surface's indices use.
    uint32_t first_vertex = 0;
    uint32_t vertex_count = 0;
};

// The recorded drawing of one canvas item: the commands as asked, and the triangles they make, which
// the renderer moves into place and batches every frame without asking the item again.
class CanvasDrawList {
public:
    void clear();
    bool is_empty() const { return commands.empty(); }

    // The transform set by draw_set_transform, applied to everything recorded after it.
    void set_transform(const Transform2D& t);
    const Transform2D& get_transform() const { return _transform; }

    void add_line(Vector2 from, Vector2 to, Color color, float width, bool antialiased);
    void add_polyline(const std::vector<Vector2>& points, const std::vector<Color>& colors, float width,
                      bool antialiased, bool closed = false);
    void add_multiline(const std::vector<Vector2>& points, Color color, float width, bool antialiased);
    void add_rect(Rect2 rect, Color color, bool filled, float width, bool antialiased);
    void add_circle(Vector2 center, float radius, Color color, bool filled, float width, bool antialiased);
    void add_arc(Vector2 center, float radius, double start_angle, double end_angle, int point_count,
                 Color color, float width, bool antialiased);
    // uvs run 0..1 over the texture; colours are one for all or one per point.
    void add_polygon(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                     const std::vector<Vector2>& uvs, std::shared_ptr<Texture2D> texture);
    // One to four points: a dot, a line, a triangle or a quad.
    void add_primitive(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                       const std::vector<Vector2>& uvs, std::shared_ptr<Texture2D> texture);
    void add_texture(std::shared_ptr<Texture2D> texture, Vector2 position, Color modulate);
    // A negative destination size mirrors the picture in place on that axis.
    void add_texture_rect_region(std::shared_ptr<Texture2D> texture, Rect2 rect, Rect2 src_rect,
                                 Color modulate, bool transpose = false);
    void add_string(const std::shared_ptr<Font>& font, Vector2 position, const String& text,
                    HorizontalAlignment alignment, float width, int font_size, Color color, int outline_size,
                    Color outline_color);

    std::vector<DrawCommand> commands;
    std::vector<CanvasVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawSurface> surfaces;
    // The box around every recorded vertex, for skipping items off screen.
    Rect2 bounds;
    bool has_bounds = false;

    // Changes whenever the triangles do; no two recordings anywhere share one, so a renderer can tell a
    // list it has already turned into screen vertices.
    uint64_t get_version() const { return _version; }

    // Appends triangles in the item's coordinates (the draw transform is applied here).
    void append_triangles(const std::shared_ptr<Texture2D>& texture, const CanvasVertex* verts,
                          size_t vert_count, const uint32_t* idx, size_t idx_count);

private:
    void _strip(const std::vector<Vector2>& points, const std::vector<Color>& colors, float width,
                bool antialiased, bool closed);

    void _changed();

    Transform2D _transform;
    bool _identity = true;
    uint64_t _version = 0;
};
