/*
 * Keeps each entry's box and the range of cells it covers, and lists its id in those cells or, for
 * very wide ranges, on one shared list. The stored range must match where the id is listed,
 * because removal looks only there; so inserting, updating and configuring change both together.
 */
#include "engine/physics/broadphase_grid2d.h"

#include <algorithm>
#include <cmath>

BroadphaseGrid2D::BroadphaseGrid2D() {
    // 8192 / 128 gives 64 by 64 cells.
    configure(Rect2(-4096.0f, -4096.0f, 8192.0f, 8192.0f), 128.0f);
}

void BroadphaseGrid2D::configure(const Rect2& bounds, float cell_size) {
    _bounds = bounds;
    _cell = std::max(1.0f, cell_size);
    _width = std::max(1, static_cast<int>(std::ceil(bounds.size.x / _cell)));
    _height = std::max(1, static_cast<int>(std::ceil(bounds.size.y / _cell)));
    _cells.assign(static_cast<size_t>(_width) * _height, {});
    _large.clear();
    for (uint32_t id = 0; id < _ranges.size(); ++id) {
        if (!_ranges[id].present) continue;
        // _range_of leaves present false, so it is set again afterwards.
        _ranges[id] = _range_of(_boxes[id]);
        _ranges[id].present = true;
        _list(id, _ranges[id]);
    }
}

BroadphaseGrid2D::Range BroadphaseGrid2D::_range_of(const Rect2& box) const {
    auto cell = [this](float v, float origin, int count) {
        // On the default grid, x = 100 gives (100 + 4096) / 128 = 32.8, so cell 32.
        float f = std::floor((v - origin) / _cell);
        if (!(f >= 0.0f)) return 0;  // also catches NaN
        // The limit is compared as a float, before the cast, since converting a float beyond int's
        // range is undefined.
        if (f >= static_cast<float>(count - 1)) return count - 1;
        return static_cast<int>(f);
    };
    Range r;
    r.x0 = cell(box.position.x, _bounds.position.x, _width);
    r.x1 = cell(box.position.x + box.size.x, _bounds.position.x, _width);
    r.y0 = cell(box.position.y, _bounds.position.y, _height);
    r.y1 = cell(box.position.y + box.size.y, _bounds.position.y, _height);
    // 16 by 16 cells (256) still go in the grid; 17 by 16 (272) go on the large list.
    r.large = static_cast<int64_t>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > LARGE_CELLS;
    return r;
}

void BroadphaseGrid2D::_list(uint32_t id, const Range& r) {
    if (r.large) {
        _large.push_back(id);
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) _cells[static_cast<size_t>(y) * _width + x].push_back(id);
}

void BroadphaseGrid2D::_unlist(uint32_t id, const Range& r) {
    auto drop = [id](std::vector<uint32_t>& list) {
        auto it = std::find(list.begin(), list.end(), id);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    };
    if (r.large) {
        // Large entries are few; keep their order so the list does not churn.
        _large.erase(std::remove(_large.begin(), _large.end(), id), _large.end());
        return;
    }
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) drop(_cells[static_cast<size_t>(y) * _width + x]);
}

void BroadphaseGrid2D::insert(uint32_t id, const Rect2& box) {
    if (id >= _ranges.size()) {
        _ranges.resize(id + 1);
        _boxes.resize(id + 1);
    }
    // Inserting an id again replaces its entry; without this it would stay listed in its old
    // cells.
    if (_ranges[id].present) _unlist(id, _ranges[id]);
    Range r = _range_of(box);
    r.present = true;
    _ranges[id] = r;
    _boxes[id] = box;
    _list(id, r);
}

void BroadphaseGrid2D::update(uint32_t id, const Rect2& box) {
    if (id >= _ranges.size() || !_ranges[id].present) {
        insert(id, box);
        return;
    }
    // Stored even when the range stays the same, because configure rebuilds the ranges from the
    // boxes.
    _boxes[id] = box;
    Range r = _range_of(box);
    r.present = true;
    if (r == _ranges[id]) return;
    _unlist(id, _ranges[id]);
    _ranges[id] = r;
    _list(id, r);
}

void BroadphaseGrid2D::remove(uint32_t id) {
    if (id >= _ranges.size() || !_ranges[id].present) return;
    _unlist(id, _ranges[id]);
    _ranges[id] = Range();
}
