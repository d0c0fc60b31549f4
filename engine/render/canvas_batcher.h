#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/transform2d.h"
#include "engine/render/canvas_draw_list.h"
#include "engine/render/material.h"

class ImageTexture;

// One corner as the GPU reads it: screen pixels, uv, tint, which of the batch's textures, and the item's
// light mask for the light pass.
struct BatchVertex {
    float x, y, u, v;
    float r, g, b, a;
    float slot;
    float light_mask;
};

// One draw call: triangles that share a material, blend and light, over at most MAX_TEXTURE_SLOTS
// textures (one for a material with its own shader).
struct CanvasBatch {
    // The sixteenth texture unit holds the light buffer.
    static constexpr int MAX_TEXTURE_SLOTS = 15;
    const Material* material = nullptr;
    Material::BlendMode blend = Material::BLEND_MIX;
    // The canvas lighting the batch is multiplied by (an index into the frame's list), -1 for none, and
    // the light mask its items share.
    int lighting = -1;
    int light_mask = 0;
    Material::LightMode light_mode = Material::LIGHT_MODE_NORMAL;
    // nullptr stands for plain colour (a white texel).
    std::array<const ImageTexture*, MAX_TEXTURE_SLOTS> textures{};
    std::array<Texture2D::Filter, MAX_TEXTURE_SLOTS> filters{};
    int texture_count = 0;
    uint32_t first_index = 0;
    uint32_t index_count = 0;
};

// Turns the frame's canvas items, already in drawing order, into as few draw calls as the order allows:
// a new call only when the material or blend changes or the call runs out of texture slots.
// A frame that adds what the last one added, in the same order and the same places, keeps the last
// frame's vertices and batches: the work starts at the first item that differs.
class CanvasBatcher {
public:
    // Items whose box lies wholly outside `screen` are skipped, and so are items faded out wholly.
    void begin(Rect2 screen);
    // The lighting (an index into the frame's list; -1: none) of the items added from here on.
    void set_lighting(int lighting) { _lighting = lighting; }
    // `transform` takes the item's coordinates to screen pixels; `modulate` multiplies every vertex colour.
    void add(const CanvasDrawList& list, const Transform2D& transform, Color modulate,
             const Material* material, int light_mask, Texture2D::Filter filter_override);
    // Closes the frame; the results below are the frame's once it has run.
    void end();

    const std::vector<BatchVertex>& get_vertices() const { return _vertices; }
    const std::vector<uint32_t>& get_indices() const { return _indices; }
    const std::vector<CanvasBatch>& get_batches() const { return _batches; }
    int get_draw_calls() const { return static_cast<int>(_batches.size()); }
    int get_items_drawn() const { return _items_drawn; }
    int get_items_culled() const { return _items_culled; }
    // Items of the frame whose vertices were kept from the frame before.
    int get_items_kept() const { return _items_kept; }

private:
    struct Key {
        const Material* material;
        Material::BlendMode blend;
        int lighting;
        int light_mask;
        Material::LightMode light_mode;
    };
    // One surface's texture as it samples this frame.
    struct Sampled {
        const ImageTexture* base;
        Texture2D::Filter filter;
        bool operator==(const Sampled& o) const { return base == o.base && filter == o.filter; }
    };
    // What one added item was made of, and how far the results reached once it was in.
    struct Entry {
        const CanvasDrawList* list;
        uint64_t version;
        Transform2D transform;
        Color modulate;
        const Material* material;
        Material::BlendMode blend;
        Material::LightMode light_mode;
        int lighting;
        int light_mask;
        Texture2D::Filter filter_override;
        uint32_t first_sampled;  // into _sampled, one per surface
        bool culled;
        uint32_t vertices, indices, batches;
        int texture_count;     // of the last batch
        uint32_t index_count;  // of the last batch
    };
    int _slot_for(const ImageTexture* texture, Texture2D::Filter filter, const Key& key);
    Sampled _sample(const DrawSurface& s, Texture2D::Filter filter_override) const;
    static bool _shows_nothing(const Entry& e);
    bool _repeats(const Entry& e, const CanvasDrawList& list) const;
    // Drops what the last frame made from entry `from` on.
    void _cut(size_t from);
    void _record(Entry e, const CanvasDrawList& list, bool culled);

    Rect2 _screen;
    int _lighting = -1;
    std::vector<BatchVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<CanvasBatch> _batches;
    std::vector<Entry> _entries;
    std::vector<Sampled> _sampled;
    size_t _cursor = 0;    // the next entry of the last frame this one may still repeat
    bool _replay = false;  // every item so far repeated the last frame's
    int _items_drawn = 0;
    int _items_culled = 0;
    int _items_kept = 0;
};
