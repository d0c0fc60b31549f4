#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/synth.h"

// Recipes for the one-shot sounds: every cue is one synthesised gesture, and its variants are the same
// gesture struck again with another pitch, length and grain, so they sound related but never identical.
// Also the death sting and the seamless rain.
class CueRecipes {
public:
    // The sound of `entry`, mono at the entry's rate; empty when the entry has no recipe.
    static Synth render(const AssetEntry& entry);
};
