#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the quest chain's own pictures: the cursed totem, the Alchemist's research and her flask of
// tincture, the two ruins of her apothecary and the sheet holding the dog's house. Each stands on the
// foot point the game draws it by.
class QuestArt {
public:
    static void paint(Painter& p, const AssetEntry& entry);
};
