#pragma once

#include "engine/core/vector2.h"
#include "engine/render/image.h"

// The pixels of a screenshot within a box of half-sizes (half_w, half_h) about a point that pass a test;
// the part of the box off the picture counts none.
template <class Test>
int count_pixels(const Image& shot, Vector2 centre, int half_w, int half_h, Test test) {
    int n = 0;
    for (int dy = -half_h; dy <= half_h; ++dy)
        for (int dx = -half_w; dx <= half_w; ++dx) {
            const int x = static_cast<int>(centre.x) + dx, y = static_cast<int>(centre.y) + dy;
            if (x < 0 || y < 0 || x >= shot.get_width() || y >= shot.get_height()) continue;
            if (test(shot.get_pixel(x, y))) ++n;
        }
    return n;
}
