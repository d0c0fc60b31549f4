#pragma once

#include <cmath>

#include "engine/render/image.h"

// Calls `changed(x, y)` for every pixel where two pictures of the same size differ by more than a trace
// of colour: what a hidden thing covered when one picture was drawn without it.
template <class F>
void for_each_changed_pixel(const Image& a, const Image& b, F changed) {
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x) {
            const Color p = a.get_pixel(x, y), q = b.get_pixel(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.05f) changed(x, y);
        }
}
