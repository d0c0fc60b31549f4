#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the forest's standing pictures: the three trees (a dark pine, a violet oak and a green
// oak, whose crowns read apart at a glance), the logs a felled tree leaves, the twine bush and the
// abandoned cabin. Each stands on the foot point its table entry names.
class ForestArt {
public:
    static void paint(Painter& p, const AssetEntry& entry);
};
