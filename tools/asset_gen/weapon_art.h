#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for everything held: the six basic tools and the seven-tier weapon line of every calling.
// Every picture lies along one diagonal, handle at the lower left and blade to the upper right, with the
// grip at (30, 96), the blade's heel near (54, 66) and its tip near (103, 20), because the held weapon is
// placed and its trail drawn from those points. A tier reads at a glance: finer metal, heavier build,
// and a glow in the tier's colour that grows with the tier.
class WeaponArt {
public:
    static void paint_tool(Painter& p, const AssetEntry& entry);
    static void paint_weapon(Painter& p, const AssetEntry& entry);

    // The three points every held picture keeps.
    static constexpr double GRIP_X = 30, GRIP_Y = 96;
    static constexpr double HEEL_X = 54, HEEL_Y = 66;
    static constexpr double TIP_X = 103, TIP_Y = 20;
};
