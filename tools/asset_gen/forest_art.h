#pragma once

#include <string>

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the forest's standing pictures: the three trees (a dark pine, a violet oak and a green
// oak, whose crowns read apart at a glance), the logs a felled tree leaves, the twine bush and the
// abandoned cabin. Each stands on the foot point its table entry names.
class ForestArt {
public:
    static void paint(Painter& p, const AssetEntry& entry);
    // A small detail of the ground in hard-edged pixels, its foot on the entry's pivot.
    static void paint_detail(Painter& p, const AssetEntry& entry);
    // The kit's catalogue as JSON text: every picture the table lists under the kit's folder, keyed by its
    // path inside the folder, with its "size" and "foot" in pixels.
    static std::string catalog();
};
