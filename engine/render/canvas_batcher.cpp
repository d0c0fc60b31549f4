#include "engine/render/canvas_batcher.h"

#include "engine/render/image_texture.h"

void CanvasBatcher::begin(Rect2 screen) {
    _screen = screen;
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    _lighting = -1;
    _items_drawn = 0;
    _items_culled = 0;
}

int CanvasBatcher::_slot_for(const ImageTexture* texture, Texture2D::Filter filter, const Key& key) {
    if (!_batches.empty()) {
        CanvasBatch& b = _batches.back();
        if (b.material == key.material && b.blend == key.blend && b.lighting == key.lighting &&
            b.light_mask == key.light_mask && b.light_mode == key.light_mode) {
            for (int i = 0; i < b.texture_count; ++i)
                if (b.textures[i] == texture && b.filters[i] == filter) return i;
            int slots = key.material && key.material->has_shader() ? 1 : CanvasBatch::MAX_TEXTURE_SLOTS;
            if (b.texture_count < slots) {
                b.textures[b.texture_count] = texture;
                b.filters[b.texture_count] = filter;
                return b.texture_count++;
            }
        }
    }
    CanvasBatch fresh;
    fresh.material = key.material;
    fresh.blend = key.blend;
    fresh.lighting = key.lighting;
    fresh.light_mask = key.light_mask;
    fresh.light_mode = key.light_mode;
    fresh.textures[0] = texture;
    fresh.filters[0] = filter;
    fresh.texture_count = 1;
    fresh.first_index = static_cast<uint32_t>(_indices.size());
    _batches.push_back(fresh);
    return 0;
}

void CanvasBatcher::add(const CanvasDrawList& list, const Transform2D& transform, Color modulate,
                        const Material* material, int light_mask, Texture2D::Filter filter_override) {
    if (list.surfaces.empty()) return;
    if (list.has_bounds && !transform.xform(list.bounds).grow(2.0f).intersects(_screen)) {
        ++_items_culled;
        return;
    }
    ++_items_drawn;
    Key key{material, material ? material->get_blend_mode() : Material::BLEND_MIX, _lighting, 0,
            material ? material->get_light_mode() : Material::LIGHT_MODE_NORMAL};
    // Unshaded items skip the light pass, so they batch alike whatever their mask.
    if (key.light_mode == Material::LIGHT_MODE_UNSHADED) key.lighting = -1;
    if (key.lighting >= 0) key.light_mask = light_mask;
    float mask = static_cast<float>(light_mask);
    for (const DrawSurface& s : list.surfaces) {
        if (s.index_count == 0) continue;
        const ImageTexture* base = s.texture ? s.texture->get_base() : nullptr;
        Texture2D::Filter filter = filter_override;
        if (filter == Texture2D::FILTER_DEFAULT && s.texture) filter = s.texture->get_filter();
        // A cut-out of a sheet samples as the sheet does unless it says otherwise.
        if (filter == Texture2D::FILTER_DEFAULT && base) filter = base->get_filter();
        if (filter == Texture2D::FILTER_DEFAULT) filter = Texture2D::FILTER_LINEAR;
        float slot = static_cast<float>(_slot_for(base, filter, key));
        size_t vbase = _vertices.size();
        _vertices.resize(vbase + s.vertex_count);
        BatchVertex* out = &_vertices[vbase];
        const CanvasVertex* in = &list.vertices[s.first_vertex];
        for (uint32_t k = 0; k < s.vertex_count; ++k) {
            const CanvasVertex& v = in[k];
            Vector2 p = transform.xform(v.position);
            out[k] = {p.x,
                      p.y,
                      v.uv.x,
                      v.uv.y,
                      v.color.r * modulate.r,
                      v.color.g * modulate.g,
                      v.color.b * modulate.b,
                      v.color.a * modulate.a,
                      slot,
                      mask};
        }
        // The list's indices count from its first vertex; here they count from where the copy landed.
        uint32_t shift = static_cast<uint32_t>(vbase) - s.first_vertex;
        size_t ibase = _indices.size();
        _indices.resize(ibase + s.index_count);
        uint32_t* iout = &_indices[ibase];
        const uint32_t* iin = &list.indices[s.first_index];
        for (uint32_t i = 0; i < s.index_count; ++i) iout[i] = iin[i] + shift;
        _batches.back().index_count += s.index_count;
    }
}
