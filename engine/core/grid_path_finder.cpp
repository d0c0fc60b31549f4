#include "engine/core/grid_path_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {}  // namespace

void GridPathFinder::setup(int x, int y, int width, int height, Vector2 cell_size) {
    _x = x;
    _y = y;
    // Cells are indexed with 16-bit columns and rows and 32-bit positions.
    _width = std::clamp(width, 0, MAX_SIDE);
    _height = std::clamp(height, 0, MAX_SIDE);
    _stride = _width + 2;
    _cell_size = cell_size;
    size_t n = static_cast<size_t>(_stride) * static_cast<size_t>(_height + 2);
    _solid.assign(n, 1);
    fill_solid(false);
    _component.assign(n, 0);
    _components_stale = true;
    _flood.clear();
    _flood.reserve(n);
    _moves.assign(n, 0);
    _visits.assign(n, Visit());
    _search = 0;
    _bucket_top.assign(RING, -1);
    _bucket_total.assign(RING, 0.0);
    _occupied.assign(RING / 64, 0);
    _pool.clear();
    _free = -1;
    _bucket_mixed.assign(RING, 0);
    _queued = 0;
}

void GridPathFinder::set_solid(Cell c, bool solid) {
    if (!is_in_bounds(c)) return;
    uint8_t& flag = _solid[static_cast<size_t>(index_of(c))];
    if (flag != (solid ? 1 : 0)) _components_stale = true;
    flag = solid ? 1 : 0;
}

bool GridPathFinder::is_solid(Cell c) const {
    return !is_in_bounds(c) || _solid[static_cast<size_t>(index_of(c))] != 0;
}

void GridPathFinder::fill_solid(bool solid) {
    for (int y = 0; y < _height; ++y) {
        auto row = _solid.begin() + (y + 1) * _stride + 1;
        std::fill(row, row + _width, solid ? 1 : 0);
    }
    _components_stale = true;
}

void GridPathFinder::update_components() {
    if (!_components_stale) return;
    _components_stale = false;
    std::fill(_component.begin(), _component.end(), 0);
    const int32_t w = _stride;
    for (int32_t i = w; i < static_cast<int32_t>(_solid.size()) - w; ++i) {
        if (i % w == 0 || i % w == w - 1) continue;
        const uint8_t* s = _solid.data() + i;
        uint8_t m = 0;
        if (!s[1]) m |= 1;
        if (!s[w]) m |= 2;
        if (!s[-1]) m |= 4;
        if (!s[-w]) m |= 8;
        if (!s[w + 1] && !s[1] && !s[w]) m |= 16;
        if (!s[w - 1] && !s[-1] && !s[w]) m |= 32;
        if (!s[-w - 1] && !s[-1] && !s[-w]) m |= 64;
        if (!s[-w + 1] && !s[1] && !s[-w]) m |= 128;
        _moves[static_cast<size_t>(i)] = m;
    }
    const int32_t offsets[4] = {1, _stride, -1, -_stride};
    int32_t next = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(_solid.size()); ++i) {
        if (_solid[static_cast<size_t>(i)] || _component[static_cast<size_t>(i)]) continue;
        ++next;
        _component[static_cast<size_t>(i)] = next;
        _flood.clear();
        _flood.push_back(i);
        while (!_flood.empty()) {
            int32_t c = _flood.back();
            _flood.pop_back();
            for (int32_t off : offsets) {
                size_t n = static_cast<size_t>(c + off);
                if (_solid[n] || _component[n]) continue;
                _component[n] = next;
                _flood.push_back(c + off);
            }
        }
    }
}

// Called for every cell opened, from this file alone: kept inline in the search's loop.
[[gnu::always_inline]] inline void GridPathFinder::push(const Entry& e) {
    int64_t key = static_cast<int64_t>(e.f * BUCKET_SCALE);
    key = std::clamp(key, _current_key, _current_key + RING - 1);
    size_t slot = static_cast<size_t>(key & (RING - 1));
    int32_t& top = _bucket_top[slot];
    // Whether the bucket is empty or holds this total is hard to guess, so it is worked out without a jump.
    const bool empty = top < 0;
    _bucket_mixed[slot] |= static_cast<uint8_t>(!empty & (_bucket_total[slot] != e.f));
    _bucket_total[slot] = empty ? e.f : _bucket_total[slot];
    _occupied[slot >> 6] |= uint64_t(1) << (slot & 63);
    int32_t at = _free;
    if (at >= 0) {
        _free = _pool[static_cast<size_t>(at)].next;
        _pool[static_cast<size_t>(at)] = Queued{e, top};
    } else {
        at = static_cast<int32_t>(_pool.size());
        _pool.push_back(Queued{e, top});
    }
    top = at;
    ++_queued;
}

[[gnu::always_inline]] inline GridPathFinder::Entry GridPathFinder::pop() {
    size_t slot = static_cast<size_t>(_current_key & (RING - 1));
    if (_bucket_top[slot] < 0) {
        // The next bucket round the ring that holds anything (one does, as something is queued).
        const size_t words = _occupied.size();
        size_t word = slot >> 6;
        uint64_t bits = _occupied[word] & (~uint64_t(0) << (slot & 63));
        while (bits == 0) {
            word = (word + 1) & (words - 1);
            bits = _occupied[word];
        }
        const size_t found = (word << 6) | static_cast<size_t>(__builtin_ctzll(bits));
        _current_key += static_cast<int64_t>((found - slot) & (RING - 1));
        slot = found;
    }
    int32_t& top = _bucket_top[slot];
    --_queued;
    // Unmixed: the newest. Mixed: the smallest total, the newest of equals; the others keep their order.
    int32_t* link = &top;
    if (_bucket_mixed[slot]) {
        double best = _pool[static_cast<size_t>(top)].entry.f;
        for (int32_t* at = &_pool[static_cast<size_t>(top)].next; *at >= 0;
             at = &_pool[static_cast<size_t>(*at)].next)
            if (_pool[static_cast<size_t>(*at)].entry.f < best) {
                best = _pool[static_cast<size_t>(*at)].entry.f;
                link = at;
            }
    }
    const int32_t taken = *link;
    Queued& q = _pool[static_cast<size_t>(taken)];
    *link = q.next;
    q.next = _free;
    _free = taken;
    if (top < 0) {
        _bucket_mixed[slot] = 0;
        _occupied[slot >> 6] &= ~(uint64_t(1) << (slot & 63));
    }
    return q.entry;
}

int32_t GridPathFinder::search(int32_t start, const int32_t* goals, int goal_count) {
    if (_search >= 0x7ffffffeu) {
        // The stamps would wrap: forget every old stamp once rather than misread one.
        for (Visit& v : _visits) v.stamp = 0;
        _search = 0;
    }
    ++_search;
    const uint32_t open_stamp = _search * 2;
    const uint32_t closed_stamp = open_stamp + 1;
    const int32_t w = _stride;
    _goal_x.resize(static_cast<size_t>(goal_count));
    _goal_y.resize(static_cast<size_t>(goal_count));
    int32_t* gx = _goal_x.data();
    int32_t* gy = _goal_y.data();
    for (int k = 0; k < goal_count; ++k) {
        gx[k] = goals[k] % w;
        gy[k] = goals[k] / w;
    }
    // The total of a cell: its cost plus the octile distance to the nearest goal. That distance is the
    // exact cost on open ground and never more than the true cost, so the first time a goal is reached it
    // is by a cheapest path, while far fewer cells are opened than under the straight-line distance.
    auto total = [&](int32_t straight, int32_t diagonal, int32_t x, int32_t y) {
        double least = 0.0;
        for (int k = 0; k < goal_count; ++k) {
            int32_t dx = std::abs(x - gx[k]);
            int32_t dy = std::abs(y - gy[k]);
            int32_t lo = std::min(dx, dy);
            double f = cost_of(straight + std::max(dx, dy) - lo, diagonal + lo);
            if (k == 0 || f < least) least = f;
        }
        return least;
    };
    std::fill(_bucket_top.begin(), _bucket_top.end(), -1);
    std::fill(_bucket_mixed.begin(), _bucket_mixed.end(), 0);
    std::fill(_occupied.begin(), _occupied.end(), 0);
    _pool.clear();
    _free = -1;
    _queued = 0;
    size_t su = static_cast<size_t>(start);
    _visits[su] = Visit{open_stamp, 0, 0, -1, 0.0};
    Entry first{total(0, 0, start % w, start / w), start, static_cast<int16_t>(start % w),
                static_cast<int16_t>(start / w)};
    _current_key = static_cast<int64_t>(first.f * BUCKET_SCALE);
    push(first);

    static constexpr int DX[8] = {1, 0, -1, 0, 1, -1, -1, 1};
    static constexpr int DY[8] = {0, 1, 0, -1, 1, 1, -1, -1};
    const int32_t offsets[8] = {1, w, -1, -w, w + 1, w - 1, -w - 1, -w + 1};

    while (_queued > 0) {
        Entry e = pop();
        size_t ei = static_cast<size_t>(e.index);
        Visit& here = _visits[ei];
        if (here.stamp == closed_stamp) continue;  // a stale copy of an improved cell
        here.stamp = closed_stamp;
        for (int k = 0; k < goal_count; ++k)
            if (goals[k] == e.index) return e.index;
        const int32_t straight = here.straight;
        const int32_t diagonal = here.diagonal;
        const int32_t cx = e.x;
        const int32_t cy = e.y;
        // Which of the eight neighbours this cell opens or reaches more cheaply, judged for all of them
        // without a branch per neighbour (the border makes every one of them a readable cell): in a
        // crowded forest the answers are too mixed for branches to be guessed well.
        const double straight_cost = cost_of(straight + 1, diagonal);
        const double diagonal_cost = cost_of(straight, diagonal + 1);
        unsigned taken = 0;
        for (int k = 0; k < 8; ++k) {
            const Visit& v = _visits[static_cast<size_t>(e.index + offsets[k])];
            const bool unseen = (v.stamp != open_stamp) & (v.stamp != closed_stamp);
            const bool cheaper = (v.stamp == open_stamp) & ((k < 4 ? straight_cost : diagonal_cost) < v.cost);
            taken |= static_cast<unsigned>(unseen | cheaper) << k;
        }
        for (unsigned m = _moves[ei] & taken; m != 0; m &= m - 1) {
            int k = __builtin_ctz(m);
            int32_t ni = e.index + offsets[k];
            int32_t ns = straight + (k < 4 ? 1 : 0);
            int32_t nd = diagonal + (k < 4 ? 0 : 1);
            _visits[static_cast<size_t>(ni)] =
                Visit{open_stamp, ns, nd, e.index, k < 4 ? straight_cost : diagonal_cost};
            int32_t nx = cx + DX[k], ny = cy + DY[k];
            push(Entry{total(ns, nd, nx, ny), ni, static_cast<int16_t>(nx), static_cast<int16_t>(ny)});
        }
    }
    return -1;
}

std::vector<GridPathFinder::Cell> GridPathFinder::get_id_path(Cell from, Cell to, bool allow_partial) {
    std::vector<Cell> path;
    if (!is_in_bounds(from) || !is_in_bounds(to)) return path;
    if (from == to) {
        path.push_back(from);
        return path;
    }
    update_components();
    const int32_t start = index_of(from);
    const int32_t goal = index_of(to);

    // The regions the start reaches: its own, or for a solid start those of its open orthogonal
    // neighbours (an open diagonal neighbour needs both of them open, so it is in one of their regions).
    int32_t reach[4];
    int reach_count = 0;
    auto add_reach = [&](int32_t index) {
        int32_t c = _component[static_cast<size_t>(index)];
        if (c == 0) return;
        for (int k = 0; k < reach_count; ++k)
            if (reach[k] == c) return;
        reach[reach_count++] = c;
    };
    if (!_solid[static_cast<size_t>(start)]) {
        add_reach(start);
    } else {
        for (int32_t off : {1, _stride, -1, -_stride}) add_reach(start + off);
    }
    auto reachable = [&](int32_t index) {
        int32_t c = _component[static_cast<size_t>(index)];
        for (int k = 0; k < reach_count; ++k)
            if (reach[k] == c) return true;
        return false;
    };

    int32_t target = goal;
    if (!reachable(goal)) {
        if (!allow_partial) return path;
        // The reachable cells nearest the goal in a straight line, compared exactly on squared distances,
        // found ring by ring outward from the goal. The start itself counts as reached.
        const int gx = to.x - _x, gy = to.y - _y;
        int64_t best = int64_t(from.x - to.x) * (from.x - to.x) + int64_t(from.y - to.y) * (from.y - to.y);
        std::vector<int32_t>& nearest = _nearest;
        nearest.assign(1, start);
        auto consider = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= _width || y >= _height) return;
            int32_t i = (y + 1) * _stride + x + 1;
            if (_solid[static_cast<size_t>(i)] || !reachable(i)) return;
            int64_t d2 = int64_t(x - gx) * (x - gx) + int64_t(y - gy) * (y - gy);
            if (d2 > best) return;
            if (d2 < best) {
                best = d2;
                nearest.clear();
            }
            nearest.push_back(i);
        };
        const int rings = std::max(_width, _height);
        // Every cell beyond ring r lies at least r + 1 away, so the rings stop once nothing farther out
        // can be as near as the best found.
        for (int r = 1; r <= rings && int64_t(r) * r <= best; ++r) {
            for (int d = -r; d <= r; ++d) {
                consider(gx + d, gy - r);
                consider(gx + d, gy + r);
            }
            for (int d = -r + 1; d <= r - 1; ++d) {
                consider(gx - r, gy + d);
                consider(gx + r, gy + d);
            }
        }
        if (nearest.front() == start) {
            path.push_back(from);
            return path;
        }
        // One search aimed at all the equally near cells reaches the cheapest of them first.
        target = search(start, nearest.data(), static_cast<int>(nearest.size()));
        if (target < 0) return path;
        for (int32_t i = target; i >= 0; i = _visits[static_cast<size_t>(i)].parent)
            path.push_back(cell_of(i));
        std::reverse(path.begin(), path.end());
        return path;
    }
    if (search(start, &target, 1) < 0) return path;
    for (int32_t i = target; i >= 0; i = _visits[static_cast<size_t>(i)].parent) path.push_back(cell_of(i));
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<Vector2> GridPathFinder::get_point_path(Cell from, Cell to, bool allow_partial) {
    std::vector<Vector2> points;
    for (const Cell& c : get_id_path(from, to, allow_partial)) points.push_back(cell_point(c));
    return points;
}
