/*
 * Stores tiles sparsely, one map entry for each filled cell, and draws them by turning each entry
 * back into a grid position and an atlas rectangle. set_cell checks a tile against its source's
 * grid before storing it, and sources are only ever appended, so _draw can index _sources without
 * checking.
 */
#include "engine/scene/tile_map_layer.h"

#include <algorithm>

QCLASS_IMPL(TileMapLayer)

TileMapLayer::TileMapLayer(int tile_size) : _tile_size(std::max(1, tile_size)) {}

int TileMapLayer::add_source(std::shared_ptr<Texture2D> atlas) {
    // A null atlas still takes an id, but its grid is (0, 0), so set_cell refuses every tile from
    // it.
    _sources.push_back(std::move(atlas));
    queue_redraw();
    return static_cast<int>(_sources.size()) - 1;
}

Vector2i TileMapLayer::get_atlas_grid(int source_id) const {
    if (source_id < 0 || source_id >= get_source_count() || !_sources[source_id]) return Vector2i();
    const Texture2D& atlas = *_sources[source_id];
    // Whole tiles only: an atlas 200 wide with tiles of 64 has 3 columns, and the last 8 pixels
    // are unreachable.
    return Vector2i(atlas.get_width() / _tile_size, atlas.get_height() / _tile_size);
}

bool TileMapLayer::set_cell(Vector2i cell, int source_id, Vector2i atlas_coords) {
    if (source_id == -1) {
        erase_cell(cell);
        return true;
    }
    Vector2i grid = get_atlas_grid(source_id);
    if (atlas_coords.x < 0 || atlas_coords.y < 0 || atlas_coords.x >= grid.x || atlas_coords.y >= grid.y)
        return false;
    _cells[_key(cell)] = Tile{source_id, atlas_coords};
    queue_redraw();
    return true;
}

void TileMapLayer::erase_cell(Vector2i cell) {
    if (_cells.erase(_key(cell))) queue_redraw();
}

int TileMapLayer::get_cell_source_id(Vector2i cell) const {
    auto it = _cells.find(_key(cell));
    return it == _cells.end() ? -1 : it->second.source;
}

Vector2i TileMapLayer::get_cell_atlas_coords(Vector2i cell) const {
    auto it = _cells.find(_key(cell));
    return it == _cells.end() ? Vector2i(-1, -1) : it->second.atlas;
}

void TileMapLayer::_draw() {
    float side = static_cast<float>(_tile_size);
    for (const auto& [key, tile] : _cells) {
        // Undoes _key: the column is in the upper 32 bits and the row in the lower. Going through
        // uint32_t brings back negative rows, so 0xFFFFFFFF becomes -1. The map has no set order,
        // which is harmless because cells do not overlap.
        Vector2i cell(static_cast<int>(key >> 32), static_cast<int>(static_cast<uint32_t>(key)));
        Rect2 to(cell.x * side, cell.y * side, side, side);
        Rect2 from(tile.atlas.x * side, tile.atlas.y * side, side, side);
        draw_texture_rect_region(_sources[tile.source], to, from);
    }
}
