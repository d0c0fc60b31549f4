#pragma once

#include "engine/core/rect2.h"
#include "engine/core/rect2i.h"

// The rectangle of the world and its grid of ground cells, shared by generation, the atlas, spawning,
// build mode, input clamping and the checkpoint. Never instantiated.
class MapArea {
public:
    MapArea() = delete;

    // The camp's fire stands at the origin. Half-open: the near edges belong to the world, the far
    // edges do not, so a point clamped to the far edge must still be tested before it is trusted.
    static constexpr Rect2 RECT{-4096.0f, -2688.0f, 8192.0f, 5376.0f};
    // The side of a ground cell in pixels.
    static constexpr int TILE = 64;

    // A point from outside (a guest's aim or report) moved into the rectangle, axis by axis, far edges
    // included.
    static constexpr Vector2 clamp(Vector2 p) {
        const float right = RECT.position.x + RECT.size.x;
        const float bottom = RECT.position.y + RECT.size.y;
        return Vector2(p.x < RECT.position.x ? RECT.position.x : (p.x > right ? right : p.x),
                       p.y < RECT.position.y ? RECT.position.y : (p.y > bottom ? bottom : p.y));
    }

    // Cell (i, j) covers x from TILE * i to TILE * (i + 1) and y likewise.
    static constexpr Rect2i cells() {
        return Rect2i(static_cast<int>(RECT.position.x) / TILE, static_cast<int>(RECT.position.y) / TILE,
                      static_cast<int>(RECT.size.x) / TILE, static_cast<int>(RECT.size.y) / TILE);
    }
};
