/*
 * Finds whether some stored point lies near a spot, by distance or inside a box. Each inserted
 * point goes into both a flat list and the bucket of its cell; a grid query turns its reach into a
 * world box and walks the buckets there until one point passes. The static scans share the same
 * two tests.
 */
#include "game/world/point_grid.h"

#include <cmath>

namespace {

bool within(Vector2 q, Vector2 p, float radius) {
    return q.distance_to(p) < radius;
}

bool inside(Vector2 q, Vector2 p, Rect2 box) {
    return box.has_point(q - p);
}

}  // namespace

int64_t PointGrid::_cell_of(float v) const {
    // Floor, not truncation: with cells of 256, -10 belongs to cell -1, while 10 belongs to cell
    // 0.
    return static_cast<int64_t>(std::floor(v / _cell));
}

void PointGrid::insert(Vector2 p) {
    _points.push_back(p);
    _cells[_key(_cell_of(p.x), _cell_of(p.y))].push_back(p);
}

template <class Test>
bool PointGrid::_visit(Vector2 from, Vector2 to, Test test) const {
    // One cell of slack on every side: a point a hair across a cell's edge still counts where its
    // rounding put it.
    const int64_t x0 = _cell_of(from.x) - 1, x1 = _cell_of(to.x) + 1;
    const int64_t y0 = _cell_of(from.y) - 1, y1 = _cell_of(to.y) + 1;
    for (int64_t cy = y0; cy <= y1; ++cy)
        for (int64_t cx = x0; cx <= x1; ++cx) {
            auto it = _cells.find(_key(cx, cy));
            if (it == _cells.end()) continue;
            for (const Vector2& q : it->second)
                if (test(q)) return true;
        }
    return false;
}

bool PointGrid::any_within(Vector2 p, float radius) const {
    // At x = 300 with radius 100 and cells of 256, the reach is 200 to 400, cells 0 and 1, which
    // the slack widens to -1 through 2.
    const Vector2 reach(radius, radius);
    return _visit(p - reach, p + reach, [&](Vector2 q) { return within(q, p, radius); });
}

bool PointGrid::any_in(Vector2 p, Rect2 box) const {
    return _visit(p + box.position, p + box.end(), [&](Vector2 q) { return inside(q, p, box); });
}

bool PointGrid::any_within(const std::vector<Vector2>& points, Vector2 p, float radius) {
    for (const Vector2& q : points)
        if (within(q, p, radius)) return true;
    return false;
}

bool PointGrid::any_in(const std::vector<Vector2>& points, Vector2 p, Rect2 box) {
    for (const Vector2& q : points)
        if (inside(q, p, box)) return true;
    return false;
}
