/*
 * Turns a frame's draw lists into one vertex and index stream split into batches, reusing the
 * leading run of items that repeat the last frame. A frame is begin(), then add() once per item in
 * draw order, then end(). While replaying, add() compares each item with the entry at the cursor
 * and leaves matching geometry in place; the first difference cuts everything from there on, and
 * the rest of the frame is built anew. Entries store the stream totals after their item, which is
 * what lets _cut() roll back.
 */
#include "engine/render/canvas_batcher.h"

#include "engine/render/image_texture.h"

void CanvasBatcher::begin(Rect2 screen) {
    // Another screen culls differently, so nothing of the last frame is kept.
    _replay = screen == _screen;
    if (!_replay) _cut(0);
    _screen = screen;
    _cursor = 0;
    _lighting = -1;
    _items_drawn = 0;
    _items_culled = 0;
    _items_kept = 0;
}

void CanvasBatcher::end() {
    // Fewer items than the last frame: what the rest made goes.
    if (_replay) _cut(_cursor);
    _replay = false;
}

// Drops the entries from `from` on, with all they produced. The last entry kept holds the sizes to
// return to: with entries ending at 4, 8 and 12 vertices, _cut(2) leaves 8.
void CanvasBatcher::_cut(size_t from) {
    // Read before the entries shrink, since the first dropped entry knows where its samples begin.
    if (from < _entries.size()) _sampled.resize(_entries[from].first_sampled);
    _entries.resize(from);
    if (from == 0) {
        _sampled.clear();
        _vertices.clear();
        _indices.clear();
        _batches.clear();
        return;
    }
    const Entry& last = _entries.back();
    _vertices.resize(last.vertices);
    _indices.resize(last.indices);
    _batches.resize(last.batches);
    // Dropped items may have joined the last surviving batch, so its counts go back too: 2
    // textures and 12 indices that grew to 3 and 30 become 2 and 12 again.
    if (!_batches.empty()) {
        _batches.back().texture_count = last.texture_count;
        _batches.back().index_count = last.index_count;
    }
}

// Returns the texture slot for a surface, opening a batch when the last one cannot take it. Only
// the last batch is tried, because joining an earlier one would change the draw order.
int CanvasBatcher::_slot_for(const ImageTexture* texture, Texture2D::Filter filter, const Key& key) {
    if (!_batches.empty()) {
        CanvasBatch& b = _batches.back();
        if (b.material == key.material && b.blend == key.blend && b.lighting == key.lighting &&
            b.light_mask == key.light_mask && b.light_mode == key.light_mode) {
            for (int i = 0; i < b.texture_count; ++i)
                if (b.textures[i] == texture && b.filters[i] == filter) return i;
            // With a shader a batch holds a single texture, so another texture, or the same one
            // with another filter, starts a new batch.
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
    // The batch starts at the next index to be written, so this must run before the surface's
    // indices are appended.
    fresh.first_index = static_cast<uint32_t>(_indices.size());
    _batches.push_back(fresh);
    return 0;
}

CanvasBatcher::Sampled CanvasBatcher::_sample(const DrawSurface& s, Texture2D::Filter filter_override) const {
    const ImageTexture* base = s.texture ? s.texture->get_base() : nullptr;
    Texture2D::Filter filter = filter_override;
    if (filter == Texture2D::FILTER_DEFAULT && s.texture) filter = s.texture->get_filter();
    // A cut-out of a sheet samples as the sheet does unless it says otherwise.
    if (filter == Texture2D::FILTER_DEFAULT && base) filter = base->get_filter();
    if (filter == Texture2D::FILTER_DEFAULT) filter = Texture2D::FILTER_LINEAR;
    return Sampled{base, filter};
}

bool CanvasBatcher::_shows_nothing(const Entry& e) {
    // Every vertex of a wholly faded item has alpha 0, which these blends weigh to nothing; a multiplying
    // or premultiplied blend still changes the pixels, and a shader may not read the tint at all. A fade
    // that is over leaves many full-screen items (flashes, overlays) at 0, which would still be filled.
    if (e.modulate.a > 0.0f || (e.material && e.material->has_shader())) return false;
    return e.blend == Material::BLEND_MIX || e.blend == Material::BLEND_ADD || e.blend == Material::BLEND_SUB;
}

// Needs a valid _cursor. Blend and light mode are compared beside the material pointer, so editing
// a material in place is noticed as well.
bool CanvasBatcher::_repeats(const Entry& e, const CanvasDrawList& list) const {
    const Entry& old = _entries[_cursor];
    if (old.list != e.list || old.version != e.version || !(old.transform == e.transform) ||
        !(old.modulate == e.modulate) || old.material != e.material || old.blend != e.blend ||
        old.light_mode != e.light_mode || old.lighting != e.lighting || old.light_mask != e.light_mask ||
        old.filter_override != e.filter_override)
        return false;
    // The same recording has the same surfaces; their textures may sample otherwise since.
    const Sampled* was = &_sampled[old.first_sampled];
    for (size_t i = 0; i < list.surfaces.size(); ++i)
        if (!(was[i] == _sample(list.surfaces[i], e.filter_override))) return false;
    return true;
}

// Must run after the item's geometry is appended, because it stores totals. A culled item stores
// the totals unchanged.
void CanvasBatcher::_record(Entry e, const CanvasDrawList& list, bool culled) {
    e.first_sampled = static_cast<uint32_t>(_sampled.size());
    for (const DrawSurface& s : list.surfaces) _sampled.push_back(_sample(s, e.filter_override));
    e.culled = culled;
    e.vertices = static_cast<uint32_t>(_vertices.size());
    e.indices = static_cast<uint32_t>(_indices.size());
    e.batches = static_cast<uint32_t>(_batches.size());
    e.texture_count = _batches.empty() ? 0 : _batches.back().texture_count;
    e.index_count = _batches.empty() ? 0 : _batches.back().index_count;
    _entries.push_back(e);
}

void CanvasBatcher::add(const CanvasDrawList& list, const Transform2D& transform, Color modulate,
                        const Material* material, int light_mask, Texture2D::Filter filter_override) {
    // Skipped lists get no entry, so every entry has at least one sample for _repeats() to point
    // at.
    if (list.surfaces.empty()) return;
    Entry e{};
    e.list = &list;
    e.version = list.get_version();
    e.transform = transform;
    e.modulate = modulate;
    e.material = material;
    e.blend = material ? material->get_blend_mode() : Material::BLEND_MIX;
    e.light_mode = material ? material->get_light_mode() : Material::LIGHT_MODE_NORMAL;
    e.lighting = _lighting;
    e.light_mask = light_mask;
    e.filter_override = filter_override;
    if (_replay) {
        if (_cursor < _entries.size() && _repeats(e, list)) {
            if (_entries[_cursor].culled) {
                ++_items_culled;
            } else {
                ++_items_drawn;
                ++_items_kept;
            }
            ++_cursor;
            return;
        }
        // Later entries go even if they would match, since their geometry lies behind this item's
        // in the streams.
        _cut(_cursor);
        _replay = false;
    }
    if (_shows_nothing(e) ||
        (list.has_bounds && !transform.xform(list.bounds).grow(2.0f).intersects(_screen))) {
        ++_items_culled;
        // Culled items are recorded too, which keeps the cursor in step next frame; the verdict
        // still holds then, as replay requires the same screen.
        _record(e, list, true);
        return;
    }
    ++_items_drawn;
    Key key{material, e.blend, _lighting, 0, e.light_mode};
    // Unshaded items skip the light pass, so they batch alike whatever their mask.
    if (key.light_mode == Material::LIGHT_MODE_UNSHADED) key.lighting = -1;
    // The mask stays 0 in the key for unlit items, so differing masks do not split their batches.
    if (key.lighting >= 0) key.light_mask = light_mask;
    float mask = static_cast<float>(light_mask);
    for (const DrawSurface& s : list.surfaces) {
        // Skipped before _slot_for(), which could otherwise open a batch or use up a slot for
        // nothing.
        if (s.index_count == 0) continue;
        Sampled sampled = _sample(s, filter_override);
        float slot = static_cast<float>(_slot_for(sampled.base, sampled.filter, key));
        size_t vbase = _vertices.size();
        _vertices.resize(vbase + s.vertex_count);
        // Taken after the resize, which may move the storage.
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
        // The shift may wrap below zero, and unsigned addition undoes it: with vbase 10 and
        // first_vertex 40, index 42 becomes 12.
        for (uint32_t i = 0; i < s.index_count; ++i) iout[i] = iin[i] + shift;
        // _slot_for() always leaves the surface's batch last.
        _batches.back().index_count += s.index_count;
    }
    _record(e, list, false);
}
