#include "game/actors/player_weapon.h"

#include "game/items/items.h"

namespace {

struct StyleRow {
    const char* style;
    PlayerWeapon::Timing timing;
};

const StringName WHOOSH_HEAVY{"whoosh_heavy"};
const StringName WHOOSH_LIGHT{"whoosh_light"};

// Heavier tools take longer to raise and to recover; only the axe and the sword leave a trail.
const StyleRow STYLES[] = {
    {"axe",
     {0.11,
      0.15,
      0.2,
      0.28,
      0.32,
      0.5,
      Vector2(-12, 28),
      0.65,
      WHOOSH_HEAVY,
      0.075,
      Color(1.0f, 0.9f, 0.78f),
      {},
      {}}},
    {"sword",
     {0.075,
      0.105,
      0.15,
      0.23,
      0.25,
      0.4,
      Vector2(-20, 34),
      0.95,
      WHOOSH_LIGHT,
      0.085,
      Color(0.82f, 0.9f, 1.0f),
      {},
      {}}},
    {"bow", {0.08, 0.12, 0.16, 0.24, 0.42, 0.55, Vector2(0, 0), 0.0, WHOOSH_LIGHT, 0.0, Color(), {}, {}}},
    {"hammer", {0.14, 0.2, 0.27, 0.36, 0.46, 0.72, Vector2(0, 0), 0.0, WHOOSH_HEAVY, 0.0, Color(), {}, {}}},
    {"cast", {0.1, 0.18, 0.28, 0.34, 0.4, 0.56, Vector2(0, 0), 0.0, WHOOSH_LIGHT, 0.0, Color(), {}, {}}},
    {"bite", {0.07, 0.11, 0.17, 0.22, 0.26, 0.42, Vector2(0, 0), 0.0, WHOOSH_LIGHT, 0.0, Color(), {}, {}}},
};

const PlayerWeapon::Timing FIST = {0.07, 0.09,         0.13, 0.19,    0.22, 0.32, Vector2(-6, 16),
                                   0.3,  WHOOSH_LIGHT, 0.0,  Color(), {},   {}};

// The six basic tools share one way of sitting in the hand.
PlayerWeapon::ToolArt basic(const char* image) {
    return {image, false, Vector2(30, 96), Vector2(54, 66), Vector2(103, 20), 0.72, 0.8};
}

}  // namespace

PlayerWeapon::Timing PlayerWeapon::preset(const StringName& style) {
    for (const StyleRow& row : STYLES)
        if (style == StringName(row.style)) return row.timing;
    return FIST;
}

// The callings' weapons and the fangs have no row: their full-view figures paint the whole swing.
const IdTable<PlayerWeapon::ToolArt> PlayerWeapon::TOOL_ART = {
    {Items::FISTS, {}},
    {Items::BOW, {}},
    {Items::WOOD_AXE, basic("assets/items/weapons/Axes_wood_axe.png")},
    {Items::BROWN_AXE, basic("assets/items/weapons/Axes_brown_axe.png")},
    {Items::WOOD_SWORD, basic("assets/items/weapons/sword_slinger_1.png")},
    {Items::GREY_SWORD, basic("assets/items/weapons/sword_slinger_2.png")},
    {Items::SPEAR, basic("assets/items/weapons/Spears_spear.png")},
    {Items::WRENCH, basic("assets/items/weapons/Axes_wrench.png")},
};
