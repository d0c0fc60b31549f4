#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/io/resource.h"

// Colour stops along 0..1, sampled with straight blends between neighbours (a particle's colour over
// its life, a soft light's fall-off).
class Gradient : public Resource {
    QCLASS(Gradient, Resource)
public:
    struct Stop {
        float offset;
        Color color;
    };
    Gradient() = default;
    Gradient(std::vector<Stop> stops) { set_stops(std::move(stops)); }

    // Kept in order of offset; stops of equal offset keep the order given.
    void set_stops(std::vector<Stop> stops);
    void add_point(float offset, Color color);
    const std::vector<Stop>& get_stops() const { return _stops; }
    int get_point_count() const { return static_cast<int>(_stops.size()); }

    // Before the first stop its colour, past the last the last's; no stops reads as white.
    Color sample(float offset) const;

private:
    std::vector<Stop> _stops;
};
