/*
 * Checks the item tables and the lookups built on them against literal values. Ids taken from the
 * weapon lines are followed into tool records, recipes, names and icon paths, so a weapon's place
 * in its line has to agree with its tier, its forging step and its image. Unknown and empty ids
 * are passed to many of the lookups to pin their fallbacks. The tests only read the shared tables,
 * so they may run in any order.
 */
#include "game/items/items.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "game/items/player_class.h"

namespace {

// An id that no table knows, so a lookup given it has to take its fallback path.
const StringName UNKNOWN{"no_such_item"};

// These six tools belong to no calling's weapon line. Together with the 42 line weapons (six
// callings times seven tiers) they match the 48 pieces of equipment counted below.
std::vector<StringName> basic_tools() {
    return {Items::WOOD_AXE,  Items::WOOD_SWORD, Items::GREY_SWORD,
            Items::BROWN_AXE, Items::SPEAR,      Items::WRENCH};
}

}  // namespace

TEST(Items, TablesHoldEveryCarriedAndHeldItem) {
    EXPECT_EQ(Items::DATA.size(), 59);
    // The 50 records are the 48 pieces of equipment plus FISTS and FANGS, which can be held but
    // are not equipment. Adding an item means raising these counts, and a new weapon touches both
    // tables.
    EXPECT_EQ(Items::TOOLS.size(), 50);
    EXPECT_FALSE(Items::DATA.has(Items::FISTS));
    EXPECT_TRUE(Items::TOOLS.has(Items::FISTS));
    EXPECT_TRUE(Items::TOOLS.has(Items::FANGS));
    // Every piece of equipment can be held, so it has a tool record.
    int equipment = 0;
    for (const auto& row : Items::DATA) {
        if (!row.value.tool) continue;
        ++equipment;
        EXPECT_TRUE(Items::TOOLS.has(row.id)) << row.id.str();
    }
    EXPECT_EQ(equipment, 48);
}

TEST(Items, StackSizes) {
    struct Row {
        StringName id;
        int stack;
    };
    // Potions and the mushroom stack to 20 and the candle to 8. Other ids that are not equipment
    // get 40, and so do the unknown and the empty id, rather than 0.
    const Row rows[] = {
        {Items::SPEED_POTION, 20},   {Items::STONESKIN_POTION, 20},
        {Items::MENDING_POTION, 20}, {Items::FURY_POTION, 20},
        {Items::MUSHROOM, 20},       {Items::CANDLE, 8},
        {Items::WOOD, 40},           {Items::BONE, 40},
        {Items::STONE, 40},          {Items::FANGS, 40},
        {Items::NIGHT_WATCH, 40},    {UNKNOWN, 40},
        {StringName(), 40},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id.str());
        EXPECT_EQ(Items::stack_size(r.id), r.stack);
    }
    for (const StringName& id : basic_tools()) EXPECT_EQ(Items::stack_size(id), 1) << id.str();
    // Walking the lines covers each calling's weapons without naming them, so a replaced weapon is
    // checked here with no new row.
    for (const auto& line : Items::WEAPONS) {
        for (const StringName& id : line.value) EXPECT_EQ(Items::stack_size(id), 1) << id.str();
    }
}

// Having a tool record does not make an id equipment: FANGS and FISTS both have one and still
// answer false, just like an id that is unknown.
TEST(Items, HeldButNotCarriedToolsAreNotEquipment) {
    EXPECT_FALSE(Items::is_equipment(Items::FANGS));
    EXPECT_FALSE(Items::is_equipment(Items::FISTS));
    EXPECT_FALSE(Items::is_equipment(UNKNOWN));
    EXPECT_TRUE(Items::is_equipment(Items::WRENCH));
    EXPECT_TRUE(Items::is_equipment(Items::SWORD_SLINGER_7));
}

TEST(Items, IdsWithoutAToolRecordSwingBareHands) {
    // tool() returns a usable record even for materials, potions and the empty id, so callers need
    // no check before reading it.
    for (const StringName& id : {Items::WOOD, Items::SPEED_POTION, Items::CANDLE, UNKNOWN, StringName()}) {
        SCOPED_TRACE(id.str());
        const Items::ToolRecord& record = Items::tool(id);
        EXPECT_EQ(record, Items::tool(Items::FISTS));
        // The comparison above would still pass if the FISTS record itself changed, because both
        // sides would change together. The literal values catch that.
        EXPECT_EQ(record.damage, 8);
        EXPECT_EQ(record.reach, 62.0f);
        EXPECT_EQ(record.chop, 1);
        EXPECT_EQ(record.mine, 1);
        EXPECT_EQ(record.style, "fist");
        EXPECT_TRUE(record.action.empty());
        EXPECT_EQ(Items::tier(id), 0);
    }
    // FANGS have their own record, so they must not fall back to bare hands: they bite, and chop 0
    // where fists chop 1.
    EXPECT_EQ(Items::tool(Items::FANGS).style, "bite");
    EXPECT_EQ(Items::tool(Items::FANGS).action, "bite");
    EXPECT_EQ(Items::tool(Items::FANGS).chop, 0);
}

TEST(Items, TiersAndTierColours) {
    EXPECT_EQ(Items::tier(Items::BOW), 1);
    EXPECT_EQ(Items::tier(Items::WOOD_AXE), 0);
    EXPECT_EQ(Items::tier(Items::SWORD_SLINGER_7), 7);
    EXPECT_EQ(Items::tier_color(Items::BOW), Color::hex_rgb(0xbfc5ce));
    // Tier 0 shares the colour of tier 1, so basic tools and unknown ids still get a colour.
    EXPECT_EQ(Items::tier_color(Items::WOOD_AXE), Color::hex_rgb(0xbfc5ce));
    EXPECT_EQ(Items::tier_color(UNKNOWN), Color::hex_rgb(0xbfc5ce));
    // This is a tier 3 weapon: the tier 4 SUNLIT_SCEPTRE replaces it in the cleric's recipes.
    EXPECT_EQ(Items::tier_color(Items::MATINS_STAR), Color::hex_rgb(0x599bed));
    EXPECT_EQ(Items::tier_color(Items::SWORD_SLINGER_7), Color::hex_rgb(0xefc24e));
    // TIER_NAMES begins with tier 1, hence the minus one. An id of tier 0 must not be looked up
    // this way, as it would give index -1.
    EXPECT_EQ(Items::TIER_NAMES[Items::tier(Items::AUBREL_HAMMER) - 1], "Sapphire");
}

TEST(Items, EachCallingHasALineOfSevenWeaponsInTierOrder) {
    struct Row {
        StringName calling;
        const char* style;
        const char* action;
        bool repairs;
    };
    // Style and action belong to the whole line, not to one tier, so a single row describes all
    // seven weapons of a calling. Only the engineer's line repairs.
    const Row rows[] = {
        {PlayerClass::RANGER, "bow", "shoot", false},
        {PlayerClass::ENGINEER, "hammer", "hammer_smash", true},
        {PlayerClass::CLERIC, "cast", "raised_hand_cast", false},
        {PlayerClass::BERSERKER, "axe", "attack_swing", false},
        {PlayerClass::WILD_KNIGHT, "sword", "oath_slash", false},
        {PlayerClass::SWORD_SLINGER, "sword", "downward_sword_slash", false},
    };
    ASSERT_EQ(Items::WEAPONS.size(), 6);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.calling.str());
        const Items::WeaponLine* line = Items::WEAPONS.find(r.calling);
        // The pointer is dereferenced below, so a missing line has to end the test here.
        ASSERT_NE(line, nullptr);
        for (int t = 1; t <= 7; ++t) {
            // Tier t sits at index t - 1. For the ranger, t = 1 gives BOW, whose icon path ends in
            // ranger_1.png.
            const StringName& id = (*line)[t - 1];
            SCOPED_TRACE(id.str());
            const Items::ToolRecord& record = Items::tool(id);
            EXPECT_EQ(record.tier, t);
            EXPECT_EQ(record.style, r.style);
            EXPECT_EQ(record.action, r.action);
            EXPECT_EQ(record.repair > 0, r.repairs);
            EXPECT_EQ(Items::icon(id), fmt::format("assets/items/weapons/{}_{}.png", r.calling.str(), t));
            // Tier 1 has no weapon before it. From tier 2 on, index t - 2 is the weapon being
            // replaced, and the new one must deal strictly more damage, so that no forging step is
            // wasted.
            if (t > 1) {
                EXPECT_GT(record.damage, Items::tool((*line)[t - 2]).damage);
            }
        }
        // The two tiers beyond the fifth are named after the calling and keep the fifth's hint.
        EXPECT_EQ(Items::display_name((*line)[5]), PlayerClass::title(r.calling) + " Ascendant");
        EXPECT_EQ(Items::display_name((*line)[6]), PlayerClass::title(r.calling) + " Dawnforged");
        EXPECT_EQ(Items::tool((*line)[5]).hint, Items::tool((*line)[4]).hint);
        EXPECT_EQ(Items::tool((*line)[6]).hint, Items::tool((*line)[4]).hint);
        // The fourth tier's hint must differ, or the two checks above would also pass for a line
        // that shares one hint throughout.
        EXPECT_NE(Items::tool((*line)[3]).hint, Items::tool((*line)[4]).hint);
    }
    // Whole paths are spelled out for a first and a last tier, so they do not depend on the format
    // string used in the loop.
    EXPECT_EQ(Items::icon(Items::BOW), "assets/items/weapons/ranger_1.png");
    EXPECT_EQ(Items::icon(Items::SWORD_SLINGER_7), "assets/items/weapons/sword_slinger_7.png");
}

TEST(Items, OnlyTheEngineersHammersAndTheWrenchRepair) {
    const Items::WeaponLine& hammers = *Items::WEAPONS.find(PlayerClass::ENGINEER);
    for (const auto& row : Items::TOOLS) {
        bool hammer = std::find(hammers.begin(), hammers.end(), row.id) != hammers.end();
        // Compares both ways at once: a hammer or the wrench that cannot repair fails, and so does
        // any other tool that can.
        EXPECT_EQ(row.value.repair > 0, hammer || row.id == Items::WRENCH) << row.id.str();
    }
    EXPECT_EQ(Items::tool(Items::WRENCH).repair, 25);
    EXPECT_EQ(Items::tool(Items::ENGINEER_7).repair, 94);
}

TEST(Items, ForgingRecipesOfTheSwordSlingerAndItsLegacyId) {
    // The legacy id has to yield the same recipes as the current one, so a player stored under
    // either can forge.
    std::vector<Items::Recipe> recipes = Items::upgrades_for("orlisk");
    EXPECT_EQ(recipes, Items::upgrades_for(PlayerClass::SWORD_SLINGER));
    // Seven weapons make six steps, because the first weapon is not forged. The check comes before
    // front() and back(), which are undefined on an empty vector.
    ASSERT_EQ(recipes.size(), 6u);
    // Reads as: at level 3, CASTLE_LONGSWORD replaces SQUIRES_SWORD for 9 wood, 6 bone and 6
    // stone, and is of tier 2.
    const Items::Recipe first{Items::CASTLE_LONGSWORD, Items::SQUIRES_SWORD, 3,
                              Cost{{Items::WOOD, 9}, {Items::BONE, 6}, {Items::STONE, 6}}, 2};
    EXPECT_EQ(recipes.front(), first);
    EXPECT_EQ(recipes.back().item, Items::SWORD_SLINGER_7);
    EXPECT_EQ(recipes.back().replaces, Items::SWORD_SLINGER_6);
    EXPECT_EQ(recipes.back().level, 20);
    EXPECT_EQ(recipes.back().tier, 7);
    EXPECT_EQ(recipes.back().cost, (Cost{{Items::BONE, 24}, {Items::STONE, 90}}));
}

TEST(Items, ForgingStepsAreTheSameForEveryCalling) {
    struct Step {
        int level;
        const char* cost;
    };
    const Step steps[] = {{3, "9 Wood, 6 Bone, 6 Stone"}, {6, "12 Wood, 18 Stone"},
                          {10, "9 Bone, 27 Stone"},       {15, "48 Stone"},
                          {18, "15 Bone, 66 Stone"},      {20, "24 Bone, 90 Stone"}};
    for (const StringName& calling : PlayerClass::ORDER) {
        SCOPED_TRACE(calling.str());
        std::vector<Items::Recipe> recipes = Items::upgrades_for(calling);
        ASSERT_EQ(recipes.size(), 6u);
        const Items::WeaponLine& line = *Items::WEAPONS.find(calling);
        // Step i forges tier i + 2. With i = 0, line[0] of tier 1 becomes line[1] of tier 2 at
        // level 3; with i = 5, line[5] becomes line[6] of tier 7 at level 20.
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(recipes[i].tier, i + 2);
            EXPECT_EQ(recipes[i].item, line[i + 1]);
            EXPECT_EQ(recipes[i].replaces, line[i]);
            EXPECT_EQ(recipes[i].level, steps[i].level);
            // describe() puts wood, bone and stone in a fixed order, so the text matches whatever
            // order the recipe lists them in.
            EXPECT_EQ(Items::describe(recipes[i].cost), steps[i].cost);
        }
    }
}

TEST(Items, RecipesAreComparedByValue) {
    // Index 2 is the step from tier 3 to tier 4, which opens at level 10.
    Items::Recipe recipe = Items::upgrades_for(PlayerClass::CLERIC)[2];
    Items::Recipe same{Items::SUNLIT_SCEPTRE, Items::MATINS_STAR, 10,
                       Cost{{Items::STONE, 27}, {Items::BONE, 9}}, 4};
    EXPECT_EQ(recipe, same);
    // Each variant differs from the match in one field, so an equality that skipped the cost or
    // the level would fail here.
    Items::Recipe cheaper = same;
    cheaper.cost.set(Items::STONE, 1);
    EXPECT_NE(recipe, cheaper);
    Items::Recipe lower = same;
    lower.level = 1;
    EXPECT_NE(recipe, lower);
}

TEST(Items, CallingsWithoutALineForgeNothingAndFightBareHanded) {
    // The wolf form has no weapon line of its own. It is treated like an unknown or empty id: no
    // recipes, and FISTS as its weapon.
    for (const StringName& calling : {PlayerClass::WILD_WOLF, UNKNOWN, StringName()}) {
        SCOPED_TRACE(calling.str());
        EXPECT_TRUE(Items::upgrades_for(calling).empty());
        EXPECT_EQ(Items::class_weapon(calling), Items::FISTS);
    }
    // Variant and legacy ids are resolved to their calling first, then get the first weapon of its
    // line.
    EXPECT_EQ(Items::class_weapon(PlayerClass::DARK_CLERIC), Items::PRAYER_BOOK);
    EXPECT_EQ(Items::class_weapon("orlisk"), Items::SQUIRES_SWORD);
    EXPECT_EQ(Items::class_weapon(PlayerClass::ENGINEER), Items::FORGE_HAMMER);
}

TEST(Items, PrestigeStepsChangeEveryFiveLevels) {
    struct Row {
        int64_t prestige;
        int coin;
        uint32_t tint;
    };
    // The step behaves as prestige / 5 held between 0 and 6: 14 is in step 2, 15 in step 3 and 29
    // in step 5. Both 30 and 1000 get the last step, and -7 gets the first.
    const Row rows[] = {{-7, 6, 0xb8bec8},   {0, 6, 0xb8bec8},     {4, 6, 0xb8bec8},   {5, 32, 0xe0444b},
                        {14, 46, 0x258de0},  {15, 63, 0x43a64b},   {24, 93, 0x34c7f2}, {29, 111, 0x8725c7},
                        {30, 130, 0xe4a92f}, {1000, 130, 0xe4a92f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prestige);
        EXPECT_EQ(Items::prestige_icon(r.prestige), fmt::format("assets/ui/prestige/{}.png", r.coin));
        EXPECT_EQ(Items::prestige_tint(r.prestige), Color::hex_rgb(r.tint));
    }
}

TEST(Items, DescribeListsMaterialsFirstThenTheCostsOwnOrder) {
    struct Row {
        Cost cost;
        const char* text;
    };
    // Wood, bone and stone come first in that order, and the rest follow as the cost lists them.
    // For mushroom 3, stone 2, candle 1, the stone moves to the front while mushroom stays ahead
    // of candle. An empty cost gives an empty text, not a placeholder.
    const Row rows[] = {
        {Cost{{Items::BONE, 2}, {Items::WOOD, 4}}, "4 Wood, 2 Bone"},
        {Cost{{Items::MUSHROOM, 1}, {Items::BONE, 2}}, "2 Bone, 1 Mushroom"},
        {Cost{{Items::STONE, 27}, {Items::BONE, 9}}, "9 Bone, 27 Stone"},
        {Cost{{Items::MUSHROOM, 3}, {Items::STONE, 2}, {Items::CANDLE, 1}}, "2 Stone, 3 Mushroom, 1 Candle"},
        {Cost{{Items::CANDLE, 1}, {Items::MUSHROOM, 3}}, "1 Candle, 3 Mushroom"},
        {Cost{{Items::FISTS, 1}}, "1 Bare hands"},
        {Cost{}, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(Items::describe(r.cost), r.text);
}

TEST(Items, NamesAndIcons) {
    EXPECT_EQ(Items::display_name(Items::AUBREL_HAMMER), "Hammer of Aubrel");
    // FISTS have no row in DATA, yet they must still have a readable name.
    EXPECT_EQ(Items::display_name(Items::FISTS), "Bare hands");
    EXPECT_EQ(Items::display_name(Items::GREY_SWORD), "Grey stone sword");
    EXPECT_EQ(Items::display_name(Items::STONESKIN_POTION), "Stoneskin tonic");
    // A stray id reads as itself rather than as nothing.
    EXPECT_EQ(Items::display_name(UNKNOWN), "no_such_item");
    EXPECT_EQ(Items::icon(Items::CANDLE), "assets/items/legacy/item_0801.png");
    EXPECT_EQ(Items::icon(Items::FANGS), "assets/holywolf/Rotations/Ivory_Direwolf/south-east.png");
    EXPECT_EQ(Items::icon(UNKNOWN), "");
}

TEST(Items, PotionsAndFood) {
    struct Row {
        StringName id;
        bool potion;
        bool consumable;
        int heal;
        const char* effect;
    };
    // Each potion is consumable, but not each consumable is a potion: the mushroom heals 50 and
    // has no effect text. The mending potion's 5 HP/s appears only in its text, so heal() stays 0
    // for it.
    const Row rows[] = {
        {Items::SPEED_POTION, true, true, 0, "+50% speed, -2 HP/s for 5s"},
        {Items::STONESKIN_POTION, true, true, 0, "half damage taken for 20s"},
        {Items::MENDING_POTION, true, true, 0, "+5 HP/s for 10s, even in the Nightmare"},
        {Items::FURY_POTION, true, true, 0, "+50% damage dealt, +25% damage taken for 15s"},
        {Items::MUSHROOM, false, true, 50, ""},
        {Items::CANDLE, false, false, 0, ""},
        {Items::WOOD, false, false, 0, ""},
        {Items::BOW, false, false, 0, ""},
        {UNKNOWN, false, false, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id.str());
        EXPECT_EQ(Items::is_potion(r.id), r.potion);
        EXPECT_EQ(Items::is_consumable(r.id), r.consumable);
        EXPECT_EQ(Items::heal(r.id), r.heal);
        EXPECT_EQ(Items::potion_effect(r.id), r.effect);
    }
}
