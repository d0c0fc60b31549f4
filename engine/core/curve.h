#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/vector2.h"

// A value over 0..1 given by points (x: where, y: value) joined by straight lines; a particle's scale
// over its life. Before the first point its value, past the last the last's; no points reads as 1.
class Curve {
public:
    void add_point(float x, float value) {
        auto at = std::upper_bound(_points.begin(), _points.end(), x,
                                   [](float o, const Vector2& p) { return o < p.x; });
        _points.insert(at, Vector2(x, value));
    }
    const std::vector<Vector2>& get_points() const { return _points; }

    float sample(float x) const {
        if (_points.empty()) return 1.0f;
        if (x <= _points.front().x) return _points.front().y;
        if (x >= _points.back().x) return _points.back().y;
        auto hi = std::upper_bound(_points.begin(), _points.end(), x,
                                   [](float o, const Vector2& p) { return o < p.x; });
        const Vector2& b = *hi;
        const Vector2& a = *(hi - 1);
        float span = b.x - a.x;
        return span <= 0.0f ? b.y : a.y + (b.y - a.y) * (x - a.x) / span;
    }

private:
    std::vector<Vector2> _points;
};
