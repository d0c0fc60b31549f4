#pragma once

#include <cairo.h>

#include "tools/asset_gen/asset_table.h"

// The forest floor: square pictures that repeat without a seam in both directions, moss and grass over
// dark earth with fallen needles, leaves and pebbles. The key says how much earth shows: "balanced" or
// "more-earth".
class GroundArt {
public:
    static void paint_tile(cairo_surface_t* surface, const AssetEntry& entry);
};
