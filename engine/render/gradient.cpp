/*
 * Keeps colour stops sorted by offset, whichever way they are added, because sampling finds the
 * neighbours of an offset by binary search.
 */
#include "engine/render/gradient.h"

#include <algorithm>

QCLASS_IMPL(Gradient)

void Gradient::set_stops(std::vector<Stop> stops) {
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.offset < b.offset; });
    _stops = std::move(stops);
}

void Gradient::add_point(float offset, Color color) {
    // Finds the place after stops of equal offset, so the newest of them comes last.
    auto at = std::upper_bound(_stops.begin(), _stops.end(), offset,
                               [](float o, const Stop& s) { return o < s.offset; });
    _stops.insert(at, {offset, color});
}

Color Gradient::sample(float offset) const {
    if (_stops.empty()) return Color(1, 1, 1, 1);
    if (offset <= _stops.front().offset) return _stops.front().color;
    if (offset >= _stops.back().offset) return _stops.back().color;
    // The ends are handled above, so hi has a stop before it. Between stops at 0.2 and 0.6, offset
    // 0.3 blends a quarter of the way.
    auto hi = std::upper_bound(_stops.begin(), _stops.end(), offset,
                               [](float o, const Stop& s) { return o < s.offset; });
    const Stop& b = *hi;
    const Stop& a = *(hi - 1);
    float span = b.offset - a.offset;
    return span <= 0.0f ? b.color : a.color.lerp(b.color, (offset - a.offset) / span);
}
