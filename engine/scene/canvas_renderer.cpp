#include "engine/scene/canvas_renderer.h"

#include <algorithm>

#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_item.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

namespace {

Transform2D local_transform(const CanvasItem* item) {
    if (auto* n2d = dynamic_cast<const Node2D*>(item)) return n2d->get_interpolated_transform();
    return item->get_transform();
}

}  // namespace

std::vector<CanvasItem*> CanvasRenderer::get_draw_order_items() const {
    std::vector<CanvasItem*> out;
    out.reserve(_order.size());
    for (const DrawnItem& d : _order) out.push_back(d.item);
    return out;
}

void CanvasRenderer::collect() {
    _order.clear();
    _sequence = 0;
    if (!_tree) return;
    Context ctx;
    ctx.base = ctx.parent = _tree->get_root_viewport()->get_canvas_transform();
    _walk(_tree->get_root(), ctx);
    std::stable_sort(_order.begin(), _order.end(), [](const DrawnItem& a, const DrawnItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.z < b.z;
    });
}

void CanvasRenderer::_walk_children(Node* node, const Context& ctx, bool y_sort, bool behind_pass,
                                    int behind_filter) {
    const std::vector<Node*>& children = node->get_children();
    if (!y_sort) {
        for (Node* c : children) {
            auto* ci = dynamic_cast<CanvasItem*>(c);
            bool behind = ci && ci->is_draw_behind_parent_enabled();
            if (behind_pass && (behind ? 1 : 0) != behind_filter) continue;
            _walk(c, ctx);
        }
        return;
    }
    // Feet further down the screen are drawn later, in front; equal feet keep tree order.
    std::vector<std::pair<float, Node*>> sorted;
    sorted.reserve(children.size());
    for (Node* c : children) {
        auto* ci = dynamic_cast<CanvasItem*>(c);
        bool behind = ci && ci->is_draw_behind_parent_enabled();
        if (behind_pass && (behind ? 1 : 0) != behind_filter) continue;
        float y = ctx.parent.origin.y;
        if (ci) y = ((ci->is_set_as_top_level() ? ctx.base : ctx.parent) * local_transform(ci)).origin.y;
        sorted.emplace_back(y, c);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [y, c] : sorted) _walk(c, ctx);
}

void CanvasRenderer::_walk(Node* node, const Context& ctx) {
    if (auto* layer = dynamic_cast<CanvasLayer*>(node)) {
        if (!layer->is_visible()) return;
        Context inner;
        inner.layer = layer->get_layer();
        inner.base = inner.parent = layer->get_final_transform();
        _walk_children(node, inner, false, false, 0);
        return;
    }
    auto* item = dynamic_cast<CanvasItem*>(node);
    if (!item) {
        // A plain node starts a fresh chain: its canvas-item children stand on the canvas itself.
        Context fresh;
        fresh.layer = ctx.layer;
        fresh.base = fresh.parent = ctx.base;
        _walk_children(node, fresh, false, false, 0);
        return;
    }
    if (!item->is_visible()) return;
    Context inner = ctx;
    inner.parent = (item->is_set_as_top_level() ? ctx.base : ctx.parent) * local_transform(item);
    inner.modulate = ctx.modulate * item->get_modulate();
    int z = item->is_z_relative() ? ctx.z + item->get_z_index() : item->get_z_index();
    inner.z = std::clamp(z, Z_MIN, Z_MAX);
    item->update_draw();
    bool y_sort = item->is_y_sort_enabled();
    _walk_children(node, inner, y_sort, true, 1);
    DrawnItem d;
    d.item = item;
    d.layer = ctx.layer;
    d.z = inner.z;
    d.transform = inner.parent;
    d.modulate = inner.modulate * item->get_self_modulate();
    d.sequence = _sequence++;
    _order.push_back(d);
    _walk_children(node, inner, y_sort, true, 0);
}

void CanvasRenderer::build_batches() {
    collect();
    Vector2 size = _tree ? _tree->get_root_viewport()->get_size() : Vector2();
    _batcher.begin(Rect2(Vector2(), size));
    for (const DrawnItem& d : _order) {
        const CanvasItem* item = d.item;
        _batcher.add(item->get_draw_list(), d.transform, d.modulate, item->get_material().get(),
                     item->get_light_mask(), item->get_texture_filter_in_tree());
    }
}

void CanvasRenderer::render(GLCanvasBackend& backend) {
    build_batches();
    Viewport* vp = _tree->get_root_viewport();
    Vector2 size = vp->get_size();
    backend.render(_batcher, static_cast<int>(size.x), static_cast<int>(size.y), vp->get_clear_color());
}
