#pragma once

#include <string>

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the pictures of the camp and the world: prestige coins, blueprint cards, the direwolf's
// frame, the props of the forest floor, the camp fire's flames, the shared soft light and the ground
// shadow.
class WorldArt {
public:
    static void paint_coin(Painter& p, const AssetEntry& entry);
    static void paint_structure(Painter& p, const AssetEntry& entry);
    static void paint_direwolf(Painter& p, const AssetEntry& entry);
    // A prop seen from the camera's slant, its foot at (64, 116) of the 128 px picture.
    static void paint_prop(Painter& p, const AssetEntry& entry);
    // Blocky flames, one frame per column, each rising from (64, 104) of its frame; the tongues' motion
    // goes round once over the row so the frames loop without a jump.
    static void paint_flames(cairo_surface_t* surface, const AssetEntry& entry);
    // White at the centre fading smoothly to transparent at the edge, written pixel by pixel so the
    // falloff has no banding.
    static void paint_soft_light(cairo_surface_t* surface);
    // The soft dark ellipse, as SVG text.
    static std::string shadow_svg(const AssetEntry& entry);
};
