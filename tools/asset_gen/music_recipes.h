#pragma once

#include <vector>

#include "tools/asset_gen/asset_table.h"

// Recipes for the five music loops, one mood each: wandering the woods, resting by the fire, the
// Nightmare, the Entity's chase and the end of a run. Each is written on a bar grid whose tails wrap
// round to the start, so the loop has no seam.
class MusicRecipes {
public:
    // Interleaved stereo samples of the entry's track at the entry's rate; empty without a recipe.
    static std::vector<float> render(const AssetEntry& entry);
};
