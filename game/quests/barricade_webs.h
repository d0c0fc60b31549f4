#pragma once

#include <cstdint>

#include "engine/scene/node2d.h"

// The barricade's silk: a wash, spokes from the centre and sagging rings between them, fewer of each
// with every strike the barricade takes.
class BarricadeWebs : public Node2D {
    QCLASS(BarricadeWebs, Node2D)
public:
    BarricadeWebs();

    // Strikes the web shows; set by its barricade, which redraws it.
    int64_t hits = 0;

    void _draw() override;
};
