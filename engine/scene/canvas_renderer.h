#pragma once

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform2d.h"
#include "engine/render/canvas_batcher.h"
#include "engine/render/canvas_lighting.h"

class CanvasItem;
class GLCanvasBackend;
class Node;
class SceneTree;

// Draws a tree's canvas: one pass that runs pending _draw hooks and orders every visible item by canvas
// layer, then z index, then y-sort and tree order; then the batches. Headless it stops at the batches,
// so draw order, batching and draw calls are testable without a GPU.
class CanvasRenderer {
public:
    struct DrawnItem {
        CanvasItem* item = nullptr;
        int layer = 0;
        int z = 0;
        Transform2D transform;  // the item's coordinates to screen pixels
        Color modulate{1, 1, 1, 1};
        Texture2D::Filter filter = Texture2D::FILTER_DEFAULT;
        int sequence = 0;  // tree order after y-sorting
    };
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;

    explicit CanvasRenderer(SceneTree* tree) : _tree(tree) {}

    // Runs pending _draw hooks and orders the frame's items.
    void collect();
    const std::vector<DrawnItem>& get_draw_order() const { return _order; }
    std::vector<CanvasItem*> get_draw_order_items() const;

    // collect, then batch for a picture of the viewport's size.
    void build_batches();
    const CanvasBatcher& get_batcher() const { return _batcher; }
    // The frame's lighting, one entry per canvas layer that holds a CanvasModulate or a light, in layer
    // order; a batch's `lighting` indexes it.
    const std::vector<CanvasLighting>& get_lighting() const { return _lighting; }
    int get_draw_calls() const { return _batcher.get_draw_calls(); }

    // Builds the batches and draws them with the window's backend.
    void render(GLCanvasBackend& backend);

private:
    struct Context {
        int layer = 0;
        Transform2D base;  // the canvas's transform to the screen
        Transform2D parent;
        Color modulate{1, 1, 1, 1};
        int z = 0;
        Texture2D::Filter filter = Texture2D::FILTER_DEFAULT;
    };
    struct Child {
        Node* node;
        CanvasItem* item;   // nullptr for nodes that are not drawn themselves
        Transform2D local;  // the item's draw transform, worked out once
        bool top_level;
        bool behind;  // drawn behind the parent
    };
    // A y-sorted child's feet and its tree index, the order's key.
    struct Feet {
        float y;
        uint32_t index;
        bool operator<(const Feet& o) const { return y < o.y || (y == o.y && index < o.index); }
    };
    // The children's order under a y-sorting parent, kept for the next frame, where it is mostly right.
    struct YOrder {
        std::vector<Feet> feet;
        uint64_t frame = 0;
    };
    // The children of `node` in drawing order, as indices into `list`.
    const std::vector<Feet>& _y_sort(Node* node, const std::vector<Child>& list, const Context& ctx);
    // Ask for the memory a step of the frame will read of a node, ahead of reading it: its draw transform,
    // its own fields and those of its recording, the recording's arrays.
    static void _prefetch_transform(const Node* node);
    static void _prefetch_fields(const Node* node, const CanvasItem* item);
    static void _prefetch_recording(const CanvasItem* item, bool batching);
    void _walk(Node* node, CanvasItem* item, const Transform2D& local, const Context& ctx);
    void _walk_children(Node* node, const Context& ctx, bool y_sort, bool has_item);
    // Records lights, occluders and canvas tints; true when the item is one of them.
    bool _gather_lighting(CanvasItem* item, const Context& ctx, const Transform2D& screen);
    CanvasLighting& _lighting_for(int layer);

    SceneTree* _tree;
    std::vector<DrawnItem> _order;
    std::vector<CanvasLighting> _lighting;
    CanvasBatcher _batcher;
    int _sequence = 0;
    // Scratch lists of children, one per depth, kept between frames so walking allocates nothing.
    std::deque<std::vector<Child>> _scratch;  // a deque: growing it keeps outer lists in place
    size_t _depth = 0;
    std::unordered_map<const Node*, YOrder> _y_orders;
    uint64_t _frame = 0;
};
