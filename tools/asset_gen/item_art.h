#pragma once

#include "tools/asset_gen/asset_table.h"
#include "tools/asset_gen/painter.h"

// Recipes for the carried things: materials, consumables and the old pack's numbered icons (candle,
// night watch and the boons), each on a transparent 128-pixel square.
class ItemArt {
public:
    static void paint_material(Painter& p, const AssetEntry& entry);
    static void paint_consumable(Painter& p, const AssetEntry& entry);
    static void paint_legacy(Painter& p, const AssetEntry& entry);
    // A drawn heart, shared by the boons of health.
    static void heart(Painter& p, double cx, double cy, double size, Rgb light, Rgb dark);
    // A potion flask filled with a coloured draught.
    static void flask(Painter& p, double cx, double cy, double scale, Rgb liquid);
};
