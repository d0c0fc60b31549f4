#pragma once

#include <string>

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the callings' skill sheets: every square that a skill icon is cut from holds a framed icon
// of that skill in the calling's colour; the rest of the sheet is left clear.
class SkillArt {
public:
    static void paint_sheet(Painter& p, const AssetEntry& entry);
    // One skill's icon in the square (x, y, side).
    static void paint_icon(Painter& p, const std::string& skill, const std::string& calling, double x,
                           double y, double side);
};
