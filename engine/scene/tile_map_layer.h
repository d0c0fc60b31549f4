#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/vector2i.h"
#include "engine/render/texture2d.h"
#include "engine/scene/node2d.h"

// A layer of square cells on a grid, each showing one tile cut from an atlas picture. Sources are
// numbered from 0 in the order they are added; a tile is named by its column and row in its source's
// atlas. Cell (i, j) covers x from tile size times i to tile size times (i + 1), and y likewise.
class TileMapLayer : public Node2D {
    QCLASS(TileMapLayer, Node2D)
public:
    explicit TileMapLayer(int tile_size = 64);

    int get_tile_size() const { return _tile_size; }
    // Adds an atlas picture cut into tiles of the layer's size; answers its source id.
    int add_source(std::shared_ptr<Texture2D> atlas);
    int get_source_count() const { return static_cast<int>(_sources.size()); }
    // The tiles of a source's atlas across and down; (0, 0) for an unknown source.
    Vector2i get_atlas_grid(int source_id) const;

    // A source id of -1 clears the cell. A tile outside its source's atlas is refused (false).
    bool set_cell(Vector2i cell, int source_id, Vector2i atlas_coords);
    void erase_cell(Vector2i cell);
    // -1 for an empty cell.
    int get_cell_source_id(Vector2i cell) const;
    // (-1, -1) for an empty cell.
    Vector2i get_cell_atlas_coords(Vector2i cell) const;
    int get_used_cell_count() const { return static_cast<int>(_cells.size()); }

    void _draw() override;

private:
    struct Tile {
        int source = -1;
        Vector2i atlas;
    };
    static int64_t _key(Vector2i cell) {
        return (static_cast<int64_t>(cell.x) << 32) | static_cast<uint32_t>(cell.y);
    }

    int _tile_size;
    std::vector<std::shared_ptr<Texture2D>> _sources;
    std::unordered_map<int64_t, Tile> _cells;
};
