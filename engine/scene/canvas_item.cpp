/*
 * Holds what drawn nodes share: state inherited along the chain of parent items, a global
 * transform kept between changes, and a recorded list of draw commands. Inherited values are
 * worked out on request by walking up the chain, while the global transform is stored and marked
 * stale downwards when something above it changes. Drawing is recorded rather than immediate:
 * queue_redraw sets a flag, update_draw empties the list and runs _draw, and the draw calls append
 * to the list. Paths starting with the material prefix are passed on to the item's shader
 * material.
 */
#include "engine/scene/canvas_item.h"

#include "engine/core/class_cast.h"
#include "engine/render/shader_material.h"

#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

QCLASS_IMPL(CanvasItem)

void CanvasItem::_bind(ClassInfo& info) {
    info.property("visible", &CanvasItem::is_visible, &CanvasItem::set_visible);
    info.property("modulate", &CanvasItem::get_modulate, &CanvasItem::set_modulate);
    info.property("self_modulate", &CanvasItem::get_self_modulate, &CanvasItem::set_self_modulate);
    info.property("z_index", &CanvasItem::get_z_index, &CanvasItem::set_z_index);
    info.property("light_mask", &CanvasItem::get_light_mask, &CanvasItem::set_light_mask);
    info.property("y_sort_enabled", &CanvasItem::is_y_sort_enabled, &CanvasItem::set_y_sort_enabled);
}

void CanvasItem::set_visible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    // Tells of this item's own flag only; items below are not signalled, though is_visible_in_tree
    // changes for them too.
    visibility_changed.emit();
}

void CanvasItem::set_as_top_level(bool top_level) {
    if (_top_level == top_level) return;
    _top_level = top_level;
    // Marked stale before the hook runs, so a hook that asks for the global transform gets one
    // worked out under the new setting.
    _global_stale();
    _top_level_changed();
}

CanvasItem* CanvasItem::get_parent_item() const {
    Node* parent = get_parent();
    // Looks at the direct parent only. A plain node in between ends the chain, so visibility,
    // tint, z and transform do not pass through it.
    return parent ? parent->_as_canvas_item : nullptr;
}

bool CanvasItem::is_visible_in_tree() const {
    for (const CanvasItem* c = this; c; c = c->get_parent_item())
        if (!c->_visible) return false;
    return true;
}

Color CanvasItem::get_modulate_in_tree() const {
    Color c = _modulate;
    // Only the inherited tint is multiplied in; self_modulate is left out, here and for ancestors,
    // because it does not pass down.
    for (const CanvasItem* p = get_parent_item(); p; p = p->get_parent_item()) c = c * p->_modulate;
    return c;
}

int CanvasItem::get_z_in_tree() const {
    int z = _z_index;
    if (!_z_as_relative) return z;
    for (const CanvasItem* p = get_parent_item(); p; p = p->get_parent_item()) {
        // The first ancestor with an absolute z is still added, then the walk ends. An item at 2
        // under a relative parent at 3 under an absolute grandparent at 10 gives 15; were the
        // parent absolute, it would give 5.
        z += p->_z_index;
        if (!p->_z_as_relative) break;
    }
    return z;
}

Transform2D CanvasItem::get_global_transform() const {
    if (_global_kept) return _global;
    CanvasItem* parent = _top_level ? nullptr : get_parent_item();
    // Asking the parent first also lets it keep its own transform, which the test below depends
    // on.
    const Transform2D global = parent ? parent->get_global_transform() * get_transform() : get_transform();
    // Only a Node2D reports each change of its own transform, and only inside a tree does its parent
    // change by a removal that reaches it.
    if (_as_node2d && is_inside_tree() && (!parent || parent->_global_kept)) {
        _global = global;
        _global_kept = true;
    }
    return global;
}

void CanvasItem::_stale_below() {
    // The item's own flag is cleared first, then the marking goes down through direct child items
    // that still keep a transform. Items below a plain node start a chain of their own and do not
    // depend on this one.
    _global_kept = false;
    for (Node* child : get_children())
        if (CanvasItem* item = child->_as_canvas_item) item->_global_stale();
}

Texture2D::Filter CanvasItem::get_texture_filter_in_tree() const {
    // The nearest item with a choice of its own wins, starting with this one.
    for (const CanvasItem* c = this; c; c = c->get_parent_item())
        if (c->_texture_filter != Texture2D::FILTER_DEFAULT) return c->_texture_filter;
    return Texture2D::FILTER_DEFAULT;
}

CanvasLayer* CanvasItem::get_canvas_layer_node() const {
    // Walks through every kind of node, unlike get_parent_item, so a plain node in between does
    // not hide the layer.
    for (Node* n = get_parent(); n; n = n->get_parent())
        if (auto* layer = class_cast<CanvasLayer>(n)) return layer;
    return nullptr;
}

Viewport* CanvasItem::get_viewport() const {
    // The root viewport, or nullptr outside a tree; the two methods below then answer with an
    // empty rectangle and a default transform.
    return get_tree() ? get_tree()->get_root_viewport() : nullptr;
}

Rect2 CanvasItem::get_viewport_rect() const {
    Viewport* vp = get_viewport();
    return vp ? vp->get_visible_rect() : Rect2();
}

Transform2D CanvasItem::get_canvas_transform() const {
    // A layer's transform takes the place of the viewport's, so the two are not combined here.
    if (CanvasLayer* layer = get_canvas_layer_node()) return layer->get_final_transform();
    Viewport* vp = get_viewport();
    return vp ? vp->get_canvas_transform() : Transform2D();
}

void CanvasItem::update_draw() {
    if (!_redraw_pending) return;
    // Cleared before _draw runs, so a queue_redraw made inside _draw survives and asks for another
    // recording on the next call. Clearing it afterwards would lose that request.
    _redraw_pending = false;
    // Without this the new commands would be added after the old ones and both would be drawn.
    _draw_list.clear();
    _draw();
}

void CanvasItem::draw_line(Vector2 from, Vector2 to, Color color, float width, bool antialiased) {
    _draw_list.add_line(from, to, color, width, antialiased);
}

void CanvasItem::draw_polyline(const std::vector<Vector2>& points, Color color, float width,
                               bool antialiased) {
    // A single colour is passed as a list of one, so both polyline calls share the same recording
    // method.
    _draw_list.add_polyline(points, {color}, width, antialiased);
}

void CanvasItem::draw_polyline_colors(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                                      float width, bool antialiased) {
    _draw_list.add_polyline(points, colors, width, antialiased);
}

void CanvasItem::draw_multiline(const std::vector<Vector2>& points, Color color, float width,
                                bool antialiased) {
    _draw_list.add_multiline(points, color, width, antialiased);
}

void CanvasItem::draw_rect(Rect2 rect, Color color, bool filled, float width, bool antialiased) {
    _draw_list.add_rect(rect, color, filled, width, antialiased);
}

void CanvasItem::draw_circle(Vector2 position, float radius, Color color, bool filled, float width,
                             bool antialiased) {
    _draw_list.add_circle(position, radius, color, filled, width, antialiased);
}

void CanvasItem::draw_arc(Vector2 center, float radius, double start_angle, double end_angle, int point_count,
                          Color color, float width, bool antialiased) {
    _draw_list.add_arc(center, radius, start_angle, end_angle, point_count, color, width, antialiased);
}

void CanvasItem::draw_polygon(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                              const std::vector<Vector2>& uvs, std::shared_ptr<Texture2D> texture) {
    _draw_list.add_polygon(points, colors, uvs, std::move(texture));
}

void CanvasItem::draw_colored_polygon(const std::vector<Vector2>& points, Color color,
                                      const std::vector<Vector2>& uvs, std::shared_ptr<Texture2D> texture) {
    _draw_list.add_polygon(points, {color}, uvs, std::move(texture));
}

void CanvasItem::draw_primitive(const std::vector<Vector2>& points, const std::vector<Color>& colors,
                                const std::vector<Vector2>& uvs, std::shared_ptr<Texture2D> texture) {
    _draw_list.add_primitive(points, colors, uvs, std::move(texture));
}

void CanvasItem::draw_texture(std::shared_ptr<Texture2D> texture, Vector2 position, Color modulate) {
    _draw_list.add_texture(std::move(texture), position, modulate);
}

void CanvasItem::draw_texture_rect(std::shared_ptr<Texture2D> texture, Rect2 rect, Color modulate,
                                   bool transpose) {
    // The size is read from the texture just below, so a null one has to be turned away here.
    if (!texture) return;
    // Taken before the texture is moved into the list, since the pointer is empty after that.
    Rect2 src(Vector2(), texture->get_size());
    _draw_list.add_texture_rect_region(std::move(texture), rect, src, modulate, transpose);
}

void CanvasItem::draw_texture_rect_region(std::shared_ptr<Texture2D> texture, Rect2 rect, Rect2 src_rect,
                                          Color modulate, bool transpose) {
    _draw_list.add_texture_rect_region(std::move(texture), rect, src_rect, modulate, transpose);
}

void CanvasItem::draw_string(const std::shared_ptr<Font>& font, Vector2 position, const String& text,
                             HorizontalAlignment alignment, float width, int font_size, Color modulate,
                             int outline_size, Color outline_color) {
    _draw_list.add_string(font, position, text, alignment, width, font_size, modulate, outline_size,
                          outline_color);
}

void CanvasItem::draw_set_transform(Vector2 position, double rotation, Vector2 scale) {
    _draw_list.set_transform(Transform2D::from_parts(position, rotation, scale));
}

void CanvasItem::draw_set_transform_matrix(const Transform2D& xform) {
    _draw_list.set_transform(xform);
}

namespace {
constexpr const char* MATERIAL_PATH = "material:";
}  // namespace

bool CanvasItem::_get_path(const String& path, Variant& out) const {
    // Finding the prefix at position 0 means the path starts with it; any other path is left
    // unhandled.
    if (path.rfind(MATERIAL_PATH, 0) != 0) return false;
    // The cast gives nullptr both for no material and for one of another kind, and either way the
    // path is not handled here.
    auto* sm = dynamic_cast<const ShaderMaterial*>(_material.get());
    if (!sm) return false;
    // The prefix is cut off before passing the path on: "material:shader_parameter/tint" reaches
    // the material as "shader_parameter/tint".
    return sm->get_path(path.substr(std::char_traits<char>::length(MATERIAL_PATH)), out);
}

bool CanvasItem::_set_path(const String& path, const Variant& value, bool& done) {
    if (path.rfind(MATERIAL_PATH, 0) != 0) return false;
    auto* sm = dynamic_cast<ShaderMaterial*>(_material.get());
    if (!sm) return false;
    String rest = path.substr(std::char_traits<char>::length(MATERIAL_PATH));
    // Only shader parameters can be set this way; any other path under the material is reported as
    // not handled.
    if (rest.rfind(ShaderMaterial::PARAMETER_PREFIX, 0) != 0) return false;
    // Two answers are kept apart: returning true says the path belongs here, while `done` says
    // whether the material accepted the value.
    done = sm->set_path(rest, value);
    return true;
}
