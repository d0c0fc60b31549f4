#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/rect2.h"

// A uniform grid over the playing field: each entry is listed in every cell its box touches, so a query
// looks only at the few cells around it. Boxes beyond the field fall into the border cells; boxes
// spanning very many cells are kept on one list that every query reads.
class BroadphaseGrid2D {
public:
    static constexpr int LARGE_CELLS = 256;

    BroadphaseGrid2D();

    // Re-lists every entry under the new layout. A cell size below 1 px is raised to 1 px.
    void configure(const Rect2& bounds, float cell_size);
    const Rect2& get_bounds() const { return _bounds; }
    float get_cell_size() const { return _cell; }

    void insert(uint32_t id, const Rect2& box);
    void update(uint32_t id, const Rect2& box);
    void remove(uint32_t id);

    // Calls fn(id) for every entry listed in a cell the box touches; an entry may come more than once.
    template <class F>
    void query(const Rect2& box, F&& fn) const {
        for (uint32_t id : _large) fn(id);
        Range r = _range_of(box);
        for (int y = r.y0; y <= r.y1; ++y) {
            const std::vector<uint32_t>* row = &_cells[static_cast<size_t>(y) * _width];
            for (int x = r.x0; x <= r.x1; ++x)
                for (uint32_t id : row[x]) fn(id);
        }
    }

private:
    struct Range {
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool large = false;
        bool present = false;
        bool operator==(const Range& o) const {
            return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1 && large == o.large;
        }
    };
    Range _range_of(const Rect2& box) const;
    void _list(uint32_t id, const Range& r);
    void _unlist(uint32_t id, const Range& r);

    Rect2 _bounds;
    float _cell = 128.0f;
    int _width = 1;
    int _height = 1;
    std::vector<std::vector<uint32_t>> _cells;
    std::vector<uint32_t> _large;
    std::vector<Range> _ranges;
    std::vector<Rect2> _boxes;
};
