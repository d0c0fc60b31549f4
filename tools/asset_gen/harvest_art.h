#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the harvest props of the forest: the two boulders, the seven chests told apart by their
// tier's colour, the backpack and the grave cross. Each stands on the foot point the game draws it by.
class HarvestArt {
public:
    static void paint(Painter& p, const AssetEntry& entry);
};
