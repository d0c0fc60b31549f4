#include "engine/scene/canvas_renderer.h"

#include <algorithm>

#include "engine/render/gl_canvas_backend.h"
#include "engine/render/image_texture.h"
#include "engine/scene/canvas_item.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/light_occluder2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

std::vector<CanvasItem*> CanvasRenderer::get_draw_order_items() const {
    std::vector<CanvasItem*> out;
    out.reserve(_order.size());
    for (const DrawnItem& d : _order) out.push_back(d.item);
    return out;
}

void CanvasRenderer::collect() {
    _order.clear();
    _lighting.clear();
    _sequence = 0;
    _depth = 0;
    ++_frame;
    if (!_tree) return;
    Context ctx;
    ctx.base = ctx.parent = _tree->get_root_viewport()->get_canvas_transform();
    Node* root = _tree->get_root();
    CanvasItem* root_item = root->_as_canvas_item;
    _walk(root, root_item, root_item ? root_item->get_draw_transform() : Transform2D(), ctx);
    auto before = [](const DrawnItem& a, const DrawnItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.z != b.z) return a.z < b.z;
        return a.sequence < b.sequence;
    };
    // The walk mostly yields the order already.
    if (!std::is_sorted(_order.begin(), _order.end(), before))
        std::sort(_order.begin(), _order.end(), before);
    // Orders of parents no longer walked (gone, hidden) are not kept.
    for (auto it = _y_orders.begin(); it != _y_orders.end();)
        it = it->second.frame == _frame ? std::next(it) : _y_orders.erase(it);
    std::sort(_lighting.begin(), _lighting.end(),
              [](const CanvasLighting& a, const CanvasLighting& b) { return a.layer < b.layer; });
}

CanvasLighting& CanvasRenderer::_lighting_for(int layer) {
    for (CanvasLighting& l : _lighting)
        if (l.layer == layer) return l;
    _lighting.push_back(CanvasLighting());
    _lighting.back().layer = layer;
    return _lighting.back();
}

bool CanvasRenderer::_gather_lighting(CanvasItem* item, const Context& ctx, const Transform2D& screen) {
    if (auto* tint = dynamic_cast<CanvasModulate*>(item)) {
        _lighting_for(ctx.layer).ambient = tint->get_color();
        return true;
    }
    if (auto* light = dynamic_cast<PointLight2D*>(item)) {
        if (!light->is_enabled()) return true;
        CanvasLight out;
        const Texture2D* tex = light->get_texture().get();
        Vector2 size = tex ? tex->get_size() : Vector2(1, 1);
        Vector2 half = size * (0.5f * static_cast<float>(light->get_texture_scale()));
        Vector2 c = light->get_offset();
        const Vector2 local[4] = {c + Vector2(-half.x, -half.y), c + Vector2(half.x, -half.y),
                                  c + Vector2(half.x, half.y), c + Vector2(-half.x, half.y)};
        for (int i = 0; i < 4; ++i) out.corners[i] = screen.xform(local[i]);
        out.centre = screen.xform(c);
        if (tex && tex->get_base()) {
            out.texture = tex->get_base();
            Rect2 region = tex->get_base_region();
            Vector2 whole = out.texture->get_size();
            if (whole.x > 0 && whole.y > 0) {
                out.uv_from = Vector2(region.position.x / whole.x, region.position.y / whole.y);
                out.uv_to = Vector2((region.position.x + region.size.x) / whole.x,
                                    (region.position.y + region.size.y) / whole.y);
            }
        }
        Color col = light->get_color();
        float e = static_cast<float>(light->get_energy());
        out.color = Color(col.r * e, col.g * e, col.b * e, col.a);
        out.blend = light->get_blend_mode();
        out.item_mask = light->get_item_cull_mask();
        out.shadow = light->is_shadow_enabled();
        _lighting_for(ctx.layer).lights.push_back(out);
        return true;
    }
    if (auto* occ = dynamic_cast<LightOccluder2D*>(item)) {
        CanvasOccluder out;
        out.mask = occ->get_occluder_light_mask();
        for (const Vector2& p : occ->get_polygon()) out.points.push_back(screen.xform(p));
        if (out.points.size() >= 2) _lighting_for(ctx.layer).occluders.push_back(std::move(out));
        return true;
    }
    return false;
}

const std::vector<CanvasRenderer::Feet>& CanvasRenderer::_y_sort(Node* node, const std::vector<Child>& list,
                                                                 const Context& ctx) {
    YOrder& order = _y_orders[node];
    order.frame = _frame;
    auto feet_y = [&](uint32_t i) {
        const Child& c = list[i];
        if (!c.item) return ctx.parent.origin.y;
        return ((c.top_level ? ctx.base : ctx.parent) * c.local).origin.y;
    };
    std::vector<Feet>& feet = order.feet;
    const size_t n = list.size();
    if (feet.size() == n) {
        // Start from the last frame's order: an insertion sort moves only what changed places, and gives
        // up for a full sort when too much did.
        for (Feet& f : feet) f.y = feet_y(f.index);
        size_t moves = 0;
        const size_t budget = 8 * n + 64;
        bool settled = true;
        for (size_t i = 1; i < n && settled; ++i) {
            Feet f = feet[i];
            size_t j = i;
            for (; j > 0 && f < feet[j - 1]; --j) {
                feet[j] = feet[j - 1];
                if (++moves > budget) {
                    settled = false;
                    --j;
                    break;
                }
            }
            feet[j] = f;
        }
        if (settled) return feet;
    } else {
        feet.resize(n);
        for (uint32_t i = 0; i < n; ++i) feet[i] = Feet{feet_y(i), i};
    }
    std::sort(feet.begin(), feet.end());
    return feet;
}

// Canvas items lie scattered over the heap and a frame reads a little of each, so asking for an item's lines
// a few items ahead lets their loads overlap instead of stalling one after another.
void CanvasRenderer::_prefetch_transform(const Node* node) {
    __builtin_prefetch(&node->_as_canvas_item);
    __builtin_prefetch(&node->_tree);
    // Whether the node is a canvas item is not known before the first of these arrive, so the fields a
    // canvas item and a 2D node add are asked for by address alone: the flags at the start of the item and
    // the pose after it (an address past a smaller node is only a wasted hint).
    const char* p = reinterpret_cast<const char*>(node);
    __builtin_prefetch(p + sizeof(Node));
    __builtin_prefetch(p + sizeof(Node) + 64);
    for (size_t at = sizeof(CanvasItem); at < sizeof(Node2D); at += 64) __builtin_prefetch(p + at);
}

void CanvasRenderer::_prefetch_fields(const Node* node, const CanvasItem* item) {
    __builtin_prefetch(&node->_children);
    if (!item) return;
    __builtin_prefetch(&item->_material);
    __builtin_prefetch(&item->_self_modulate);
    __builtin_prefetch(&item->_draw_list.surfaces);
}

void CanvasRenderer::_prefetch_recording(const CanvasItem* item, bool batching) {
    const CanvasDrawList& list = item->get_draw_list();
    const auto* vertices = reinterpret_cast<const char*>(list.vertices.data());
    __builtin_prefetch(list.surfaces.data());
    if (batching) {
        if (vertices) {
            __builtin_prefetch(vertices);
            __builtin_prefetch(vertices + 64);
        }
        __builtin_prefetch(list.indices.data());
        return;
    }
    if (!item->is_redraw_pending()) return;
    // A redraw clears the commands and writes them and the triangles again.
    if (const auto* commands = reinterpret_cast<const char*>(list.commands.data()))
        for (size_t at = 0; at < sizeof(DrawCommand); at += 64) __builtin_prefetch(commands + at);
    __builtin_prefetch(vertices);
    __builtin_prefetch(list.indices.data());
}

void CanvasRenderer::_walk_children(Node* node, const Context& ctx, bool y_sort, bool has_item) {
    const std::vector<Node*>& children = node->get_children();
    if (children.empty()) {
        if (has_item) _order.back().sequence = _sequence++;
        return;
    }
    if (_scratch.size() <= _depth) _scratch.resize(_depth + 1);
    std::vector<Child>& list = _scratch[_depth];
    list.clear();
    constexpr size_t AHEAD = 6;
    for (size_t k = 0; k < std::min(AHEAD, children.size()); ++k) _prefetch_transform(children[k]);
    for (size_t k = 0; k < children.size(); ++k) {
        if (k + AHEAD < children.size()) _prefetch_transform(children[k + AHEAD]);
        Node* c = children[k];
        CanvasItem* ci = c->_as_canvas_item;
        if (ci)
            list.push_back({c, ci, ci->get_draw_transform(), ci->is_set_as_top_level(),
                            ci->is_draw_behind_parent_enabled()});
        else
            list.push_back({c, nullptr, Transform2D(), false, false});
    }
    // Feet further down the screen are drawn later, in front; equal feet keep tree order.
    const std::vector<Feet>* feet = nullptr;
    if (y_sort) feet = &_y_sort(node, list, ctx);
    auto child = [&](size_t k) -> const Child& { return feet ? list[(*feet)[k].index] : list[k]; };
    ++_depth;
    // Children drawn behind their parent come first, then the parent (already queued), then the rest.
    size_t parent_at = _order.size() - 1;
    for (size_t k = 0; k < list.size(); ++k) {
        const Child& c = child(k);
        if (c.behind) _walk(c.node, c.item, c.local, ctx);
    }
    if (has_item) _order[parent_at].sequence = _sequence++;
    // In drawing order the children lie anywhere in memory again: the hints run ahead of the walk.
    constexpr size_t NODE_AHEAD = 8, RECORDING_AHEAD = 4;
    for (size_t k = 0; k < list.size(); ++k) {
        if (k + NODE_AHEAD < list.size()) {
            const Child& ahead = child(k + NODE_AHEAD);
            _prefetch_fields(ahead.node, ahead.item);
        }
        if (k + RECORDING_AHEAD < list.size())
            if (const CanvasItem* ahead = child(k + RECORDING_AHEAD).item) _prefetch_recording(ahead, false);
        const Child& c = child(k);
        if (!c.behind) _walk(c.node, c.item, c.local, ctx);
    }
    --_depth;
}

void CanvasRenderer::_walk(Node* node, CanvasItem* item, const Transform2D& local, const Context& ctx) {
    if (!item) {
        Context fresh;
        if (auto* layer = dynamic_cast<CanvasLayer*>(node)) {
            if (!layer->is_visible()) return;
            fresh.layer = layer->get_layer();
            fresh.base = fresh.parent = layer->get_final_transform();
        } else {
            // A plain node starts a fresh chain: its canvas-item children stand on the canvas itself.
            fresh.layer = ctx.layer;
            fresh.base = fresh.parent = ctx.base;
        }
        _walk_children(node, fresh, false, false);
        return;
    }
    if (!item->is_visible()) return;
    Context inner = ctx;
    inner.parent = (item->is_set_as_top_level() ? ctx.base : ctx.parent) * local;
    inner.modulate = ctx.modulate * item->get_modulate();
    int z = item->is_z_relative() ? ctx.z + item->get_z_index() : item->get_z_index();
    inner.z = std::clamp(z, Z_MIN, Z_MAX);
    if (item->get_texture_filter() != Texture2D::FILTER_DEFAULT) inner.filter = item->get_texture_filter();
    // Lights and tints join the frame's lighting; they draw nothing themselves.
    if (item->is_lighting_node() && _gather_lighting(item, ctx, inner.parent)) {
        _walk_children(node, inner, item->is_y_sort_enabled(), false);
        return;
    }
    item->update_draw();
    DrawnItem d;
    d.item = item;
    d.layer = ctx.layer;
    d.z = inner.z;
    d.transform = inner.parent;
    d.modulate = inner.modulate * item->get_self_modulate();
    d.filter = inner.filter;
    _order.push_back(d);
    // The item's place in the order is settled once the children behind it have been walked.
    _walk_children(node, inner, item->is_y_sort_enabled(), true);
}

void CanvasRenderer::build_batches() {
    collect();
    Vector2 size = _tree ? _tree->get_root_viewport()->get_size() : Vector2();
    _batcher.begin(Rect2(Vector2(), size));
    int layer = 0;
    int lighting = -1;
    for (size_t k = 0; k < _order.size(); ++k) {
        const DrawnItem& d = _order[k];
        if (k == 0 || d.layer != layer) {
            layer = d.layer;
            lighting = -1;
            for (size_t i = 0; i < _lighting.size(); ++i)
                if (_lighting[i].layer == layer) lighting = static_cast<int>(i);
            _batcher.set_lighting(lighting);
        }
        if (k + 8 < _order.size()) _prefetch_fields(_order[k + 8].item, _order[k + 8].item);
        if (k + 4 < _order.size()) _prefetch_recording(_order[k + 4].item, true);
        const CanvasItem* item = d.item;
        _batcher.add(item->get_draw_list(), d.transform, d.modulate, item->get_material().get(),
                     item->get_light_mask(), d.filter);
    }
    _batcher.end();
}

void CanvasRenderer::render(GLCanvasBackend& backend) {
    build_batches();
    Viewport* vp = _tree->get_root_viewport();
    Vector2 size = vp->get_size();
    int width = static_cast<int>(size.x);
    int height = static_cast<int>(size.y);
    backend.render(_batcher, width, height, vp->get_clear_color(), _lighting);
    vp->_frame_drawn([&backend, width, height] { return backend.read_pixels(width, height); });
}
