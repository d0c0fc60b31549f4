#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"

// Points sorted into square cells, so that "is any point near here" looks at a few cells instead of every
// point. It answers exactly as a scan over all the points would, with the same comparisons, which the
// forest's generation relies on: the same forest must grow whichever way the question is asked.
class PointGrid {
public:
    explicit PointGrid(float cell = 256.0f) : _cell(cell) {}

    void insert(Vector2 p);
    size_t size() const { return _points.size(); }
    const std::vector<Vector2>& points() const { return _points; }

    // Some point lies less than `radius` from `p`.
    bool any_within(Vector2 p, float radius) const;
    // Some point q has q - p inside `box`, near edges in and far edges out.
    bool any_in(Vector2 p, Rect2 box) const;

    // The plain scans over every point, which the grid answers alike.
    static bool any_within(const std::vector<Vector2>& points, Vector2 p, float radius);
    static bool any_in(const std::vector<Vector2>& points, Vector2 p, Rect2 box);

private:
    int64_t _key(int64_t cx, int64_t cy) const { return (cx << 32) ^ (cy & 0xffffffff); }
    int64_t _cell_of(float v) const;
    // Visits the points of every cell overlapping the world box from `from` to `to`; stops when `test`
    // answers true and answers whether it did.
    template <class Test>
    bool _visit(Vector2 from, Vector2 to, Test test) const;

    float _cell;
    std::vector<Vector2> _points;
    std::unordered_map<int64_t, std::vector<Vector2>> _cells;
};
