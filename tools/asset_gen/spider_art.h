#pragma once

#include <string>

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"
#include "tools/asset_gen/spider_rig.h"

// The creatures of the Nightmare: one sheet per colour and action, every frame a cell of the grid. Every
// breed that wears a colour shares its sheets, so a colour's look must suit all of them; the game sizes
// the picture to the breed.
namespace SpiderArt {

// Paints one frame of the spider of `colour` with its feet at the cell's feet point, the cell's corner at
// the current origin.
void paint_frame(Painter& p, const std::string& colour, const SpiderRig::Pose& pose);

// Paints a whole action sheet: the entry's one animation, three cells a row, left to right then down.
void paint_sheet(Painter& p, const AssetEntry& entry);

}  // namespace SpiderArt
