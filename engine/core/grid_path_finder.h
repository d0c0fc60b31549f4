#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vector2.h"

// A* over a rectangular region of square cells. Moves go to the eight neighbours, a diagonal only when both
// cells beside it are open, so routes never cut the corner of a tree or a fence post. Solid cells are never
// entered, though a solid start may be left. A move costs 1 or sqrt(2) cells.
class GridPathFinder {
public:
    struct Cell {
        int x = 0;
        int y = 0;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
        bool operator!=(const Cell& o) const { return !(*this == o); }
    };

    static constexpr int MAX_SIDE = 32000;

    // Sets the region and cell size and opens every cell. The region's first cell is (x, y); a side
    // longer than MAX_SIDE is cut to it.
    void setup(int x, int y, int width, int height, Vector2 cell_size);

    int get_region_x() const { return _x; }
    int get_region_y() const { return _y; }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    Vector2 get_cell_size() const { return _cell_size; }

    bool is_in_bounds(Cell c) const {
        return c.x >= _x && c.y >= _y && c.x - _x < _width && c.y - _y < _height;
    }
    // Cells outside the region read as solid; setting them does nothing.
    void set_solid(Cell c, bool solid = true);
    bool is_solid(Cell c) const;
    void fill_solid(bool solid);

    // A cell stands for its corner point: cell times cell size.
    Vector2 cell_point(Cell c) const { return Vector2(c.x * _cell_size.x, c.y * _cell_size.y); }

    // A cheapest path from `from` to `to`, both included. When `to` cannot be reached: with `allow_partial`,
    // the path to the reachable cell with the smallest straight-line distance to `to` (on a tie the one
    // cheaper to reach), else empty. A start or end outside the region gives an empty path.
    std::vector<Cell> get_id_path(Cell from, Cell to, bool allow_partial = false);
    std::vector<Vector2> get_point_path(Cell from, Cell to, bool allow_partial = false);

private:
    struct Entry {
        double f;
        int32_t index;
        int16_t x;  // the cell's column and row in the bordered grid, to spare a division per cell
        int16_t y;
    };
    // Cells are kept with a border of solid cells all round, so a neighbour never needs a bounds test.
    int32_t index_of(Cell c) const { return (c.y - _y + 1) * _stride + (c.x - _x + 1); }
    Cell cell_of(int32_t index) const { return Cell{_x + index % _stride - 1, _y + index / _stride - 1}; }
    void update_components();  // also the allowed moves
    // Runs A* from `start` until one of `goals` is reached, and answers it (-1 when none can be), with the
    // parents set for its path. Aimed at the nearest goal, the search reaches the cheapest goal first.
    int32_t search(int32_t start, const int32_t* goals, int goal_count);
    void push(const Entry& e);
    Entry pop();
    // A cost of `straight` unit moves and `diagonal` diagonal moves, always computed the same way so that
    // equal costs are equal doubles.
    static double cost_of(int32_t straight, int32_t diagonal) {
        return static_cast<double>(straight) + 1.41421356237309504880 * static_cast<double>(diagonal);
    }

    int _x = 0;
    int _y = 0;
    int _width = 0;
    int _height = 0;
    int _stride = 0;  // _width plus the border
    Vector2 _cell_size = Vector2(1, 1);
    std::vector<uint8_t> _solid;
    // The open cells split into regions that reach one another (diagonals add no reach, since a diagonal
    // needs both orthogonal cells open): a goal outside the start's regions is known unreachable without
    // a search. Worked out again after the solid flags change.
    std::vector<int32_t> _component;
    std::vector<uint8_t> _moves;  // per cell, a bit for each of the eight moves that may be taken from it
    std::vector<int32_t> _flood;
    bool _components_stale = true;
    // Per-search bookkeeping, kept between searches so a search allocates nothing: a cell's cost and parent
    // are valid only when its stamp is the current search's (twice its number; plus one once closed).
    // Costs are kept as counts of straight and diagonal moves, so equal costs compare equal exactly.
    // A cell's four live side by side: a neighbour's are read and written together, from one cache line.
    struct Visit {
        uint32_t stamp = 0;
        int32_t straight = 0;
        int32_t diagonal = 0;
        int32_t parent = -1;
        double cost = 0.0;  // cost_of(straight, diagonal), kept
    };
    std::vector<Visit> _visits;
    uint32_t _search = 0;
    // The open list: totals only grow during a search (the estimate is consistent), and a new total is at
    // most 2 sqrt(2) above the one being expanded, so a ring of buckets 1/1024 wide holds them in order.
    // A bucket nearly always holds one exact total, taken last in first out, which follows one of many
    // equally good runs to its end instead of widening them all; a bucket with mixed totals is searched.
    static constexpr int64_t BUCKET_SCALE = 1024;
    static constexpr int64_t RING = 4096;
    // Each bucket is a stack linked through one pool of queued entries (newest first), so the few buckets
    // in use and the entries pushed lately stay in a small stretch of memory; a popped entry's place is
    // taken by the next push.
    struct Queued {
        Entry entry;
        int32_t next;  // the next older entry of its bucket, or -1
    };
    std::vector<Queued> _pool;
    int32_t _free = -1;
    std::vector<int32_t> _bucket_top;
    std::vector<double> _bucket_total;  // the total of a bucket that is not mixed
    std::vector<uint8_t> _bucket_mixed;
    // A bit per bucket that holds entries, so a pop skips a run of empty buckets a word at a time.
    std::vector<uint64_t> _occupied;
    int64_t _current_key = 0;
    std::vector<int32_t> _nearest;
    std::vector<int32_t> _goal_x;
    std::vector<int32_t> _goal_y;
    int64_t _queued = 0;
};
