#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the engineer's devices set down in the world.
class DeviceArt {
public:
    // The placed turret seen from above: a tripod and a turning head whose barrel points along
    // BARREL_ANGLE from the pivot at (0.5, 0.65) of the picture, which the game turns it about.
    static constexpr double BARREL_ANGLE = -0.95;
    static constexpr double PIVOT_X = 0.5;
    static constexpr double PIVOT_Y = 0.65;
    static void paint_turret(Painter& p, const AssetEntry& entry);
};
