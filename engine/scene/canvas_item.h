#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/core/transform2d.h"
#include "engine/render/canvas_draw_list.h"
#include "engine/render/material.h"
#include "engine/scene/node.h"

class CanvasLayer;
class Font;
class Viewport;

// Anything drawn on a canvas: visibility, tint and draw order. Node2D and Control derive from it.
class CanvasItem : public Node {
    QCLASS(CanvasItem, Node)
public:
    CanvasItem() { _as_canvas_item = this; }
    // A node deleted while it has a parent leaves it from ~Node, when nothing of the item is left to mark.
    ~CanvasItem() override { _as_canvas_item = nullptr; }
    bool is_visible() const { return _visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and through every canvas-item ancestor.
    bool is_visible_in_tree() const;

    Color get_modulate() const { return _modulate; }
    void set_modulate(Color c) { _modulate = c; }
    Color get_self_modulate() const { return _self_modulate; }
    void set_self_modulate(Color c) { _self_modulate = c; }
    // The tint inherited from canvas-item ancestors times this item's own.
    Color get_modulate_in_tree() const;

    int get_z_index() const { return _z_index; }
    void set_z_index(int z) { _z_index = z; }
    bool is_z_relative() const { return _z_as_relative; }
    void set_z_as_relative(bool relative) { _z_as_relative = relative; }
    int get_z_in_tree() const;
    int get_light_mask() const { return _light_mask; }
    void set_light_mask(int mask) { _light_mask = mask; }

    virtual Transform2D get_transform() const { return Transform2D(); }
    // The local transform to draw this frame (Node2D blends it between physics ticks).
    virtual Transform2D get_draw_transform() const { return get_transform(); }
    // Kept between changes where every change reaches it: for a Node2D in a tree whose parent item keeps
    // its own. A static forest's bodies are asked for theirs far more often than anything moves.
    Transform2D get_global_transform() const;
    // The nearest ancestor that is a canvas item, or nullptr where the chain starts.
    CanvasItem* get_parent_item() const;

    // Drawn in the canvas's own coordinates, ignoring the parent's transform (draw order is kept).
    bool is_set_as_top_level() const { return _top_level; }
    void set_as_top_level(bool top_level);
    // Drawn before (beneath) the parent instead of after it.
    bool is_draw_behind_parent_enabled() const { return _show_behind_parent; }
    void set_draw_behind_parent(bool behind) { _show_behind_parent = behind; }
    // Children are drawn in order of their feet (their y) instead of tree order, so figures further down
    // the screen stand in front.
    bool is_y_sort_enabled() const { return _y_sort_enabled; }
    void set_y_sort_enabled(bool enabled) { _y_sort_enabled = enabled; }

    const std::shared_ptr<Material>& get_material() const { return _material; }
    void set_material(std::shared_ptr<Material> material) { _material = std::move(material); }
    // FILTER_DEFAULT takes the parent's choice, and at the top the texture's own.
    Texture2D::Filter get_texture_filter() const { return _texture_filter; }
    void set_texture_filter(Texture2D::Filter filter) { _texture_filter = filter; }
    Texture2D::Filter get_texture_filter_in_tree() const;

    // The canvas layer the item is drawn in (nullptr: the default canvas), and the window it shows in.
    CanvasLayer* get_canvas_layer_node() const;
    Viewport* get_viewport() const;
    Rect2 get_viewport_rect() const;
    // From the canvas to the screen: the camera's view, or the layer's own transform.
    Transform2D get_canvas_transform() const;
    // The item's transform on screen.
    Transform2D get_global_transform_with_canvas() const {
        return get_canvas_transform() * get_global_transform();
    }

    // Drawing: asks for _draw to be run again before the next picture.
    void queue_redraw() {
        _redraw_pending = true;
        if (_tell_redraws) _redraw_queued();
    }
    bool is_redraw_pending() const { return _redraw_pending; }
    virtual void _draw() {}
    // Runs _draw when a redraw is pending, recording its commands anew; the renderer calls it every frame,
    // and headless tests call it to read what an item draws.
    void update_draw();
    const CanvasDrawList& get_draw_list() const { return _draw_list; }
    const std::vector<DrawCommand>& get_draw_commands() const { return _draw_list.commands; }

    // The draw calls, valid inside _draw. A width of -1 is the thinnest line; uvs run 0..1.
    void draw_line(Vector2 from, Vector2 to, Color color, float width = -1.0f, bool antialiased = false);
    void draw_polyline(const std::vector<Vector2>& points, Color color, float width = -1.0f,
                       bool antialiased = false);
    void draw_polyline_colors(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                              float width = -1.0f, bool antialiased = false);
    void draw_multiline(const std::vector<Vector2>& points, Color color, float width = -1.0f,
                        bool antialiased = false);
    void draw_rect(Rect2 rect, Color color, bool filled = true, float width = -1.0f,
                   bool antialiased = false);
    void draw_circle(Vector2 position, float radius, Color color, bool filled = true, float width = -1.0f,
                     bool antialiased = false);
    void draw_arc(Vector2 center, float radius, double start_angle, double end_angle, int point_count,
                  Color color, float width = -1.0f, bool antialiased = false);
    void draw_polygon(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                      const std::vector<Vector2>& uvs = {}, std::shared_ptr<Texture2D> texture = nullptr);
    void draw_colored_polygon(const std::vector<Vector2>& points, Color color,
                              const std::vector<Vector2>& uvs = {},
                              std::shared_ptr<Texture2D> texture = nullptr);
    void draw_primitive(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                        const std::vector<Vector2>& uvs = {}, std::shared_ptr<Texture2D> texture = nullptr);
    void draw_texture(std::shared_ptr<Texture2D> texture, Vector2 position,
                      Color modulate = Color(1, 1, 1, 1));
    void draw_texture_rect(std::shared_ptr<Texture2D> texture, Rect2 rect, Color modulate = Color(1, 1, 1, 1),
                           bool transpose = false);
    void draw_texture_rect_region(std::shared_ptr<Texture2D> texture, Rect2 rect, Rect2 src_rect,
                                  Color modulate = Color(1, 1, 1, 1), bool transpose = false);
    // `position` is the left end of the baseline; with a width, the alignment places the line inside it.
    void draw_string(const std::shared_ptr<Font>& font, Vector2 position, const String& text,
                     HorizontalAlignment alignment = HORIZONTAL_ALIGNMENT_LEFT, float width = -1.0f,
                     int font_size = 16, Color modulate = Color(1, 1, 1, 1), int outline_size = 0,
                     Color outline_color = Color(0, 0, 0, 1));
    void draw_set_transform(Vector2 position, double rotation = 0.0, Vector2 scale = Vector2(1, 1));
    void draw_set_transform_matrix(const Transform2D& xform);

    Signal<> visibility_changed;

    // Lights, occluders and canvas tints feed the frame's lighting instead of drawing themselves.
    bool is_lighting_node() const { return _lighting_node; }

    static void _bind(ClassInfo& info);

protected:
    // "material:shader_parameter/<name>" reaches the item's shader material.
    bool _get_path(const String& path, Variant& out) const override;
    bool _set_path(const String& path, const Variant& value, bool& done) override;

    // Told of every redraw asked for, when `_tell_redraws` is set: whatever changes how an interface
    // control looks asks for one, so the interface checks then whether what the control needs moved.
    virtual void _redraw_queued() {}
    virtual void _top_level_changed() {}

    bool _redraw_pending = true;
    bool _lighting_node = false;
    bool _tell_redraws = false;

    // The local transform or the parent changed: the kept global transforms of this item and of every
    // item under it are stale. An item that keeps none has nothing kept under it either.
    void _global_stale() {
        if (_global_kept) _stale_below();
    }

private:
    friend class Node;  // a removed child's kept transform goes stale with its parent
    void _stale_below();

    friend class CanvasRenderer;  // to ask for these fields ahead of reading them

    // The fields every frame reads sit together, ahead of the recording.
    std::shared_ptr<Material> _material;
    Texture2D::Filter _texture_filter = Texture2D::FILTER_DEFAULT;
    bool _top_level = false;
    mutable bool _global_kept = false;
    mutable Transform2D _global;
    bool _show_behind_parent = false;
    bool _y_sort_enabled = false;
    bool _visible = true;
    bool _z_as_relative = true;
    int _z_index = 0;
    int _light_mask = 1;
    Color _modulate{1, 1, 1, 1};
    Color _self_modulate{1, 1, 1, 1};
    CanvasDrawList _draw_list;
};
