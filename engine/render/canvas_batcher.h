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
class CanvasBatcher {
public:
    // Items whose box lies wholly outside `screen` are skipped.
    void begin(Rect2 screen);
    // The lighting (an index into the frame's list; -1: none) of the items added from here on.
    void set_lighting(int lighting) { _lighting = lighting; }
    // `transform` takes the item's coordinates to screen pixels; `modulate` multiplies every vertex colour.
    void add(const CanvasDrawList& list, const Transform2D& transform, Color modulate,
             const Material* material, int light_mask, Texture2D::Filter filter_override);

    const std::vector<BatchVertex>& get_vertices() const { return _vertices; }
    const std::vector<uint32_t>& get_indices() const { return _indices; }
    const std::vector<CanvasBatch>& get_batches() const { return _batches; }
    int get_draw_calls() const { return static_cast<int>(_batches.size()); }
    int get_items_drawn() const { return _items_drawn; }
    int get_items_culled() const { return _items_culled; }

private:
    struct Key {
        const Material* material;
        Material::BlendMode blend;
        int lighting;
        int light_mask;
        Material::LightMode light_mode;
    };
    int _slot_for(const ImageTexture* texture, Texture2D::Filter filter, const Key& key);

    Rect2 _screen;
    int _lighting = -1;
    std::vector<BatchVertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<CanvasBatch> _batches;
    int _items_drawn = 0;
    int _items_culled = 0;
};
