// The constant tables of the item catalogue, written row by row as the game's data.
#include <fmt/format.h>

#include "game/items/items.h"

namespace {

using ItemRecord = Items::ItemRecord;
using ToolRecord = Items::ToolRecord;

// One weapon of a calling's line: what differs from tier to tier.
struct WeaponRow {
    // Keys the weapon's row in both `DATA` and `TOOLS`, and fills its place in `WEAPONS`. The
    // three tables stay in step because their builders all read it from here.
    StringName id;
    // Goes into the `DATA` row alone; `build_tools` leaves it out. Like `hint`, it points at a
    // string literal, so the pointer stays valid for the whole run.
    const char* name;
    // Climbs with each tier within a line, but the lines start apart: tier 1 is 16 for the cleric
    // and 32 for the berserker.
    int damage;
    // Hint texts quote blow counts that go with this number: the battle axe has 4 and promises a
    // tree in four blows, Shieldwall's End has 8 and promises two. The text is not computed, so a
    // change here means rereading the hint.
    int chop;
    // The counterpart of `chop` for rock. The engineer's line has it above `chop` at every tier;
    // in the other lines it is below.
    int mine;
    // Tiers 6 and 7 repeat the reach of tier 5 in every line, so the last two steps add force and
    // no distance. The ranger's stays at 92 throughout.
    float reach;
    // Zero in every line but the engineer's, where it climbs from 25 to 94. The wrench in
    // `build_tools` has the same 25 without belonging to a line.
    int repair;
    // Tiers 6 and 7 leave it empty and carry the hint of tier 5.
    const char* hint;
};

// One calling's seven weapons with the values they share. `build_data`, `build_tools` and
// `build_weapons` each walk these records, so a weapon edited here changes in all three tables at
// once.
struct Line {
    // Becomes the key of the `WEAPONS` row and a part of each icon's file name. It is spelled as a
    // literal and has to match the id in `PlayerClass`, or a lookup by calling finds no line.
    StringName calling;
    // Copied into the `TOOLS` row of all seven tiers. It does not identify a calling: the wild
    // knight and the sword slinger both have "sword", as do the plain swords and the spear.
    StringName style;
    // Also copied to all seven tiers. Unlike `style`, it differs between the two sword callings:
    // "oath_slash" and "downward_sword_slash".
    StringName action;
    // Position is the tier less one, so index 0 holds tier 1 and index 4 holds tier 5. The order
    // of the rows is therefore data. A line written with fewer than seven rows would still compile
    // and leave the rest with empty ids and null names.
    std::array<WeaponRow, 7> weapons;
};

// The single source for all calling weapons. It returns a reference to the one shared table, so
// the builders loop over it without copying it.
const std::vector<Line>& lines() {
    // Built on the first call and kept from then on. As a local static it is ready whenever a
    // builder asks, even though the builders run while the file's own constants are still being
    // initialised.
    static const std::vector<Line> table = {
        {"ranger",
         "bow",
         "shoot",
         {{
             {Items::BOW, "Hunting bow", 18, 2, 1, 92, 0,
              "A plain hunting bow. Left click looses an arrow; arrows also fell trees and chip rock."},
             {Items::YEW_LONGBOW, "Yew longbow", 24, 3, 2, 92, 0,
              "A tall yew bow with a heavier draw. Arrows hit harder and cut deeper into wood and stone."},
             {Items::ELVEN_RECURVE, "Elven recurve", 31, 4, 3, 92, 0,
              "Laminated horn and ash, strung the old way. Strong at every range."},
             {Items::MOONWOOD_BOW, "Moonwood bow", 39, 5, 4, 92, 0,
              "Pale wood that never warps in the damp. Its arrows split trunks."},
             {Items::DAWNSTRING, "Dawnstring", 48, 6, 5, 92, 0,
              "Strung with a thread of the first dawn. Each arrow lands like a falling star."},
             {Items::RANGER_6, "Ranger Ascendant", 59, 7, 6, 92, 0, ""},
             {Items::RANGER_7, "Ranger Dawnforged", 69, 9, 7, 92, 0, ""},
         }}},
        {"engineer",
         "hammer",
         "hammer_smash",
         {{
             {Items::FORGE_HAMMER, "Forge hammer", 22, 3, 4, 82, 25,
              "The smith's own hammer. Fells trees, splits rock, and mends what you built when you strike "
              "it."},
             {Items::IRON_MAUL, "Iron maul", 29, 4, 5, 84, 35,
              "A heavier head on a longer haft. Breaks stone in fewer blows and repairs more."},
             {Items::STEAMFORGED_HAMMER, "Steamforged hammer", 37, 5, 6, 86, 45,
              "Pistons in the head drive every blow home."},
             {Items::RUNIC_WARHAMMER, "Runic warhammer", 46, 6, 8, 88, 55,
              "Dwarven runes hum along the haft. Rock gives way at a touch."},
             {Items::AUBREL_HAMMER, "Hammer of Aubrel", 56, 8, 10, 90, 65,
              "Forged in the fire you kept alive. It rings like a bell at dawn."},
             {Items::ENGINEER_6, "Engineer Ascendant", 68, 10, 12, 90, 79, ""},
             {Items::ENGINEER_7, "Engineer Dawnforged", 81, 12, 14, 90, 94, ""},
         }}},
        {"cleric",
         "cast",
         "raised_hand_cast",
         {{
             {Items::PRAYER_BOOK, "Novice's prayer book", 16, 3, 2, 100, 0,
              "Left click calls down a smite of holy light where you point: it wounds creatures, fells "
              "trees and cracks rock."},
             {Items::GILDED_PSALTER, "Gilded psalter", 22, 4, 3, 104, 0,
              "Psalms in gold leaf. The light falls harder."},
             {Items::MATINS_STAR, "Star of Matins", 29, 5, 4, 108, 0,
              "The chapel's morning star. Its light reaches farther."},
             {Items::SUNLIT_SCEPTRE, "Sunlit sceptre", 37, 6, 5, 112, 0,
              "A saint's sceptre, warm to the touch even in the Nightmare."},
             {Items::SANCTUS, "Sanctus of Aubrel", 46, 7, 6, 116, 0,
              "A shard of the coming dawn. Its smite burns like noon."},
             {Items::CLERIC_6, "Cleric Ascendant", 56, 9, 7, 116, 0, ""},
             {Items::CLERIC_7, "Cleric Dawnforged", 66, 10, 9, 116, 0, ""},
         }}},
        {"berserker",
         "axe",
         "attack_swing",
         {{
             {Items::BATTLE_AXE, "Battle axe", 32, 4, 3, 86, 0,
              "A double-bitted greataxe. Cleaves creatures, fells a tree in four blows and splits rock."},
             {Items::BEARDED_GREATAXE, "Bearded greataxe", 40, 5, 4, 88, 0,
              "A long hooked beard on the blade. Bites deeper into flesh and wood."},
             {Items::CRIMSON_CLEAVER, "Crimson cleaver", 49, 6, 5, 90, 0,
              "Blood-red steel from the shieldwall's forge."},
             {Items::SHIELDWALLS_END, "Shieldwall's End", 59, 8, 6, 92, 0,
              "The axe that broke the last shieldwall. Trees fall in two blows."},
             {Items::REDMANES_JUDGMENT, "Redmane's Judgment", 70, 10, 8, 94, 0,
              "Ysolde's own sentence on the Nightmare, carried in steel."},
             {Items::BERSERKER_6, "Berserker Ascendant", 85, 12, 10, 94, 0, ""},
             {Items::BERSERKER_7, "Berserker Dawnforged", 101, 14, 12, 94, 0, ""},
         }}},
        {"wild_knight",
         "sword",
         "oath_slash",
         {{
             {Items::KNIGHTS_LONGSWORD, "Knight's longsword", 26, 3, 2, 88, 0,
              "A knight's longsword. Sweeping cuts that fell trees and chip rock. Q takes the direwolf's "
              "shape."},
             {Items::SILVERED_BLADE, "Silvered blade", 33, 4, 3, 90, 0,
              "Silver along the edge, blessed at the wolf-saint's shrine."},
             {Items::IVORY_OATHBLADE, "Ivory oathblade", 41, 5, 4, 92, 0,
              "Its hilt is carved from the direwolf's shed fang. Your bites hit as hard as it does."},
             {Items::WILDHEART_GREATSWORD, "Wildheart greatsword", 50, 6, 5, 94, 0,
              "A greatsword that hums when the wolf in you stirs."},
             {Items::DAWNFANG, "Dawnfang", 60, 8, 6, 96, 0,
              "The oath fulfilled: knight and wolf strike as one, bright as morning."},
             {Items::WILD_KNIGHT_6, "Wild Knight Ascendant", 73, 10, 7, 96, 0, ""},
             {Items::WILD_KNIGHT_7, "Wild Knight Dawnforged", 86, 12, 9, 96, 0, ""},
         }}},
        {"sword_slinger",
         "sword",
         "downward_sword_slash",
         {{
             {Items::SQUIRES_SWORD, "Squire's sword", 27, 3, 2, 88, 0,
              "Plain, honest steel. Cuts creatures, fells trees and chips rock."},
             {Items::CASTLE_LONGSWORD, "Castle longsword", 34, 4, 3, 90, 0,
              "From the castle's own armoury. She took it down from the wall herself."},
             {Items::BASKET_BROADSWORD, "Basket-hilt broadsword", 42, 5, 4, 92, 0,
              "A wide blade and a hilt that keeps the fingers. Made for not letting go."},
             {Items::VOWKEEPER, "Vowkeeper", 51, 6, 5, 94, 0,
              "Her oath is cut along the fuller, and she has not broken it yet."},
             {Items::LAST_WORD, "The Last Word", 61, 8, 6, 96, 0,
              "An executioner's blade, for a sentence that has been a long time coming."},
             {Items::SWORD_SLINGER_6, "Sword Slinger Ascendant", 74, 10, 7, 96, 0, ""},
             {Items::SWORD_SLINGER_7, "Sword Slinger Dawnforged", 88, 12, 9, 96, 0, ""},
         }}},
    };
    return table;
}

// A weapon's icon is named after its calling and tier: assets/items/weapons/ranger_1.png.
String weapon_icon(const StringName& calling, int tier) {
    // Engineer at tier 3 gives assets/items/weapons/engineer_3.png. Renaming a calling id or
    // moving the images breaks these paths, and also the tier-5 pictures that
    // `PlayerClass::SKILL_INFO` spells out by hand.
    return fmt::format("assets/items/weapons/{}_{}.png", calling.str(), tier);
}

// Rows that set only what differs from the defaults: no tool flag, `STACK`, no potion, no heal.
ItemRecord plain(const char* name, const char* icon, int stack = 0) {
    // The values are positional: name, icon, tool flag, stack, potion text, heal. A stack of 0 is
    // stored as it is and stands for the default; the candle passes 8 and the night watch 40 to
    // set their own.
    return {name, icon, false, stack, "", 0};
}
// Sets the tool flag. The icon is a `String` here because `weapon_icon` builds its path at run
// time; the literal paths of the plain weapons convert to it.
ItemRecord equipment(const char* name, const String& icon) {
    return {name, icon, true, 0, "", 0};
}
// Potions stack to 20, and `effect` is the text that describes them, not the numbers that drive
// them. The mushroom is written out in full below because it has the same stack but heals 50 and
// has no effect text.
ItemRecord potion(const char* name, const char* icon, const char* effect) {
    return {name, icon, false, 20, effect, 0};
}

// Seventeen rows are written by hand and the 42 calling weapons are added after them. The fangs
// use `plain`, so they have no tool flag here although `TOOLS` has a row for them; the fists have
// a `TOOLS` row and none here.
IdTable<ItemRecord> build_data() {
    std::vector<IdTable<ItemRecord>::Row> rows = {
        {Items::WOOD, plain("Wood", "assets/items/materials/wood.png")},
        {Items::BONE, plain("Bone", "assets/items/materials/bone.png")},
        {Items::STONE, plain("Stone", "assets/items/materials/stone.png")},

        {Items::SPEED_POTION,
         potion("Speed potion", "assets/items/consumables/speed_potion.png", "+50% speed, -2 HP/s for 5s")},
        {Items::STONESKIN_POTION, potion("Stoneskin tonic", "assets/items/consumables/stoneskin_potion.png",
                                         "half damage taken for 20s")},
        {Items::MENDING_POTION, potion("Mending draught", "assets/items/consumables/mending_potion.png",
                                       "+5 HP/s for 10s, even in the Nightmare")},
        {Items::FURY_POTION, potion("Fury draught", "assets/items/consumables/fury_potion.png",
                                    "+50% damage dealt, +25% damage taken for 15s")},
        {Items::MUSHROOM, {"Mushroom", "assets/items/consumables/mushroom.png", false, 20, "", 50}},
        {Items::CANDLE, plain("Candle", "assets/items/legacy/item_0801.png", 8)},
        {Items::NIGHT_WATCH, plain("Night watch", "assets/items/legacy/item_0681.png", 40)},

        {Items::WOOD_AXE, equipment("Wooden axe", "assets/items/weapons/Axes_wood_axe.png")},
        {Items::WOOD_SWORD, equipment("Wooden sword", "assets/items/weapons/Swords_wood_sword.png")},
        {Items::GREY_SWORD, equipment("Grey stone sword", "assets/items/weapons/Swords_grey_sword.png")},
        {Items::BROWN_AXE, equipment("Brown stone axe", "assets/items/weapons/Axes_brown_axe.png")},
        {Items::SPEAR, equipment("Wooden spear", "assets/items/weapons/Spears_spear.png")},
        {Items::WRENCH, equipment("Heavy wrench", "assets/items/weapons/Axes_wrench.png")},

        {Items::FANGS, plain("Direwolf fangs", "assets/holywolf/Rotations/Ivory_Direwolf/south-east.png")},
    };
    for (const Line& line : lines()) {
        // `t` is the tier and counts from 1 because the icon files do; the array counts from 0,
        // hence `t - 1` on the next line.
        for (int t = 1; t <= 7; ++t) {
            const WeaponRow& w = line.weapons[t - 1];
            // Takes just the id, the name and the icon. The combat values of the same row are
            // picked up by `build_tools`.
            rows.push_back({w.id, equipment(w.name, weapon_icon(line.calling, t))});
        }
    }
    // The rows are handed over with a move, as the local vector is not needed again.
    return IdTable<ItemRecord>(std::move(rows));
}

// Fields run style, action, tier, damage, chop, mine, reach, repair, hint. Being positional, two
// swapped integers would compile unnoticed. The hand-written rows have tier 0, which marks them as
// outside any calling's line, and all but the fangs leave the action empty.
IdTable<ToolRecord> build_tools() {
    std::vector<IdTable<ToolRecord>::Row> rows = {
        {Items::WOOD_AXE, {"axe", {}, 0, 20, 3, 2, 78, 0, "Fells a tree in five blows. Chips at rock."}},
        {Items::WOOD_SWORD,
         {"sword", {}, 0, 30, 0, 0, 82, 0, "Made for fighting. Glances off trees and stone."}},
        {Items::GREY_SWORD,
         {"sword", {}, 0, 45, 0, 0, 84, 0, "A heavy stone blade. Glances off trees and stone."}},
        {Items::BROWN_AXE, {"axe", {}, 0, 30, 5, 4, 80, 0, "Fells a tree in three blows and splits rock."}},
        {Items::SPEAR,
         {"sword",
          {},
          0,
          26,
          1,
          1,
          104,
          0,
          "Long melee reach. Gathers wood and stone slowly, like bare hands."}},
        {Items::WRENCH,
         {"fist",
          {},
          0,
          16,
          1,
          1,
          70,
          25,
          "Gathers wood and stone like bare hands. Strike your structures to repair them."}},
        {Items::FANGS,
         {"bite", "bite", 0, 24, 0, 0, 76, 0,
          "The direwolf's bite: each one that draws blood mends you. Fangs cannot fell trees or split "
          "rock; Q returns you to the knight."}},
        {Items::FISTS,
         {"fist", {}, 0, 8, 1, 1, 62, 0, "Punch trees for wood and rocks for stone, slowly. Tab to craft."}},
    };
    // Appends the same 42 ids as the loop in `build_data`, so a calling weapon cannot end up with
    // an item row and no tool row.
    for (const Line& line : lines()) {
        for (int t = 1; t <= 7; ++t) {
            const WeaponRow& w = line.weapons[t - 1];
            // Tiers 6 and 7 take the hint at index 4, which is tier 5: Ranger Ascendant shows the
            // text of Dawnstring. A hint written into their own rows would be ignored.
            const char* hint = t > 5 ? line.weapons[4].hint : w.hint;
            // The iron maul becomes {"hammer", "hammer_smash", 2, 29, 4, 5, 84, 35, hint}: the
            // first two values from the line, the tier from the loop, the rest from the row.
            rows.push_back(
                {w.id, {line.style, line.action, t, w.damage, w.chop, w.mine, w.reach, w.repair, hint}});
        }
    }
    return IdTable<ToolRecord>(std::move(rows));
}

// Turns each line into a list of ids under its calling, which answers which weapon a calling holds
// at a tier.
IdTable<Items::WeaponLine> build_weapons() {
    std::vector<IdTable<Items::WeaponLine>::Row> rows;
    for (const Line& line : lines()) {
        Items::WeaponLine ids;
        // Here `t` is an index from 0, not a tier as in the other two builders. The cleric's entry
        // 2 is the Star of Matins, the tier-3 weapon.
        for (int t = 0; t < 7; ++t) ids[t] = line.weapons[t].id;
        rows.push_back({line.calling, ids});
    }
    return IdTable<Items::WeaponLine>(std::move(rows));
}

}  // namespace

// The order is a rule, not a listing: `PlayerClass::build_cost` walks it and keeps the earlier
// material on a tie. A cost of 4 wood and 4 stone becomes 3 wood and 4 stone. A material absent
// from this array would not be discounted.
const std::array<StringName, 3> Items::MATERIALS = {Items::WOOD, Items::BONE, Items::STONE};

// The three tables are filled in this order at start-up, but none reads another; each builder
// needs just the ids and `lines()`.
const IdTable<Items::ItemRecord> Items::DATA = build_data();
const IdTable<Items::ToolRecord> Items::TOOLS = build_tools();
const IdTable<Items::WeaponLine> Items::WEAPONS = build_weapons();

// The same steps for every calling; the tier-1 weapon is where a line starts, never forged.
const std::array<Items::ForgeStep, 8> Items::UPGRADES = {{
    {},
    {},
    {3, {{Items::WOOD, 9}, {Items::BONE, 6}, {Items::STONE, 6}}},
    {6, {{Items::WOOD, 12}, {Items::STONE, 18}}},
    {10, {{Items::BONE, 9}, {Items::STONE, 27}}},
    {15, {{Items::STONE, 48}}},
    {18, {{Items::BONE, 15}, {Items::STONE, 66}}},
    {20, {{Items::BONE, 24}, {Items::STONE, 90}}},
}};

// Also the names of the seven chest rarities.
const std::array<Color, 7> Items::TIER_COLORS = {
    Color::hex_rgb(0xbfc5ce), Color::hex_rgb(0xe45353), Color::hex_rgb(0x599bed), Color::hex_rgb(0x60c878),
    Color::hex_rgb(0x39c5ef), Color::hex_rgb(0xb875ed), Color::hex_rgb(0xefc24e),
};
// Runs parallel to `TIER_COLORS`, with the lowest at index 0. `UPGRADES` is laid out differently:
// it has eight entries with the first two blank, so its index is the tier itself.
const std::array<String, 7> Items::TIER_NAMES = {"Common",   "Scarlet", "Azure",    "Verdant",
                                                 "Sapphire", "Epic",    "Legendary"};

// Close to `TIER_COLORS` but a separate set: the first is 0xb8bec8 here and 0xbfc5ce there.
// Editing one leaves the other as it was.
const std::array<Color, 7> Items::PRESTIGE_TINTS = {
    Color::hex_rgb(0xb8bec8), Color::hex_rgb(0xe0444b), Color::hex_rgb(0x258de0), Color::hex_rgb(0x43a64b),
    Color::hex_rgb(0x34c7f2), Color::hex_rgb(0x8725c7), Color::hex_rgb(0xe4a92f),
};
// As many entries as `PRESTIGE_TINTS`. The amounts rise by uneven steps, 26 and then 14 at the
// start, so they have to be read from the table and not worked out.
const std::array<int, 7> Items::PRESTIGE_COINS = {6, 32, 46, 63, 93, 111, 130};
