#pragma once

#include <array>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "game/items/cost.h"
#include "game/items/id_table.h"

// Everything a player can carry or hold: the item ids, their data, the tools' and weapons' statistics,
// each calling's line of weapons, the forging steps between tiers, tier colours and prestige coins.
// Never instantiated; every lookup answers a default for an id it does not hold.
class Items {
public:
    Items() = delete;

    // Materials: counters outside the slots, and the display order of every cost.
    static inline const StringName WOOD{"wood"};
    static inline const StringName BONE{"bone"};
    static inline const StringName STONE{"stone"};

    // Basic tools: valid ids that no rule hands out any more.
    static inline const StringName WOOD_AXE{"wood_axe"};
    static inline const StringName WOOD_SWORD{"wood_sword"};
    static inline const StringName GREY_SWORD{"grey_stone_sword"};
    static inline const StringName BROWN_AXE{"brown_stone_axe"};
    static inline const StringName SPEAR{"wooden_spear"};
    static inline const StringName WRENCH{"wrench"};

    // The ranger's bows.
    static inline const StringName BOW{"bow"};
    static inline const StringName YEW_LONGBOW{"bow_2"};
    static inline const StringName ELVEN_RECURVE{"bow_3"};
    static inline const StringName MOONWOOD_BOW{"bow_4"};
    static inline const StringName DAWNSTRING{"bow_5"};
    static inline const StringName RANGER_6{"ranger_6"};
    static inline const StringName RANGER_7{"ranger_7"};

    // The engineer's hammers.
    static inline const StringName FORGE_HAMMER{"hammer"};
    static inline const StringName IRON_MAUL{"hammer_2"};
    static inline const StringName STEAMFORGED_HAMMER{"hammer_3"};
    static inline const StringName RUNIC_WARHAMMER{"hammer_4"};
    static inline const StringName AUBREL_HAMMER{"hammer_5"};
    static inline const StringName ENGINEER_6{"engineer_6"};
    static inline const StringName ENGINEER_7{"engineer_7"};

    // The cleric's books and relics.
    static inline const StringName PRAYER_BOOK{"prayer_book"};
    static inline const StringName GILDED_PSALTER{"prayer_2"};
    static inline const StringName MATINS_STAR{"prayer_3"};
    static inline const StringName SUNLIT_SCEPTRE{"prayer_4"};
    static inline const StringName SANCTUS{"prayer_5"};
    static inline const StringName CLERIC_6{"cleric_6"};
    static inline const StringName CLERIC_7{"cleric_7"};

    // The berserker's axes.
    static inline const StringName BATTLE_AXE{"battle_axe"};
    static inline const StringName BEARDED_GREATAXE{"battle_axe_2"};
    static inline const StringName CRIMSON_CLEAVER{"battle_axe_3"};
    static inline const StringName SHIELDWALLS_END{"battle_axe_4"};
    static inline const StringName REDMANES_JUDGMENT{"battle_axe_5"};
    static inline const StringName BERSERKER_6{"berserker_6"};
    static inline const StringName BERSERKER_7{"berserker_7"};

    // The wild knight's swords.
    static inline const StringName KNIGHTS_LONGSWORD{"oathblade"};
    static inline const StringName SILVERED_BLADE{"oathblade_2"};
    static inline const StringName IVORY_OATHBLADE{"oathblade_3"};
    static inline const StringName WILDHEART_GREATSWORD{"oathblade_4"};
    static inline const StringName DAWNFANG{"oathblade_5"};
    static inline const StringName WILD_KNIGHT_6{"wild_knight_6"};
    static inline const StringName WILD_KNIGHT_7{"wild_knight_7"};

    // The sword slinger's swords.
    static inline const StringName SQUIRES_SWORD{"squire_sword"};
    static inline const StringName CASTLE_LONGSWORD{"squire_sword_2"};
    static inline const StringName BASKET_BROADSWORD{"squire_sword_3"};
    static inline const StringName VOWKEEPER{"squire_sword_4"};
    static inline const StringName LAST_WORD{"squire_sword_5"};
    static inline const StringName SWORD_SLINGER_6{"sword_slinger_6"};
    static inline const StringName SWORD_SLINGER_7{"sword_slinger_7"};

    // Held but never carried: the direwolf's bite and bare hands.
    static inline const StringName FANGS{"fangs"};
    static inline const StringName FISTS{"fists"};

    static inline const StringName SPEED_POTION{"speed_potion"};
    static inline const StringName STONESKIN_POTION{"stoneskin_potion"};
    static inline const StringName MENDING_POTION{"mending_potion"};
    static inline const StringName FURY_POTION{"fury_potion"};
    static inline const StringName MUSHROOM{"mushroom"};
    // Lit at a fallen player's grave cross in co-op.
    static inline const StringName CANDLE{"candle"};
    // No rule hands this record out: the night watch itself is a structure.
    static inline const StringName NIGHT_WATCH{"night_watch"};

    // The stack size of every non-equipment item that sets none.
    static constexpr int STACK = 40;

    struct ItemRecord {
        String name;
        // Logical path of the item's image.
        String icon;
        // Equipment: stacks singly and can be held as a weapon.
        bool tool = false;
        // 0 when the row sets none, which means `STACK`.
        int stack = 0;
        // The shown effect of a potion; an item with this text is a potion.
        String potion;
        // Health restored when eaten.
        int heal = 0;
    };

    struct ToolRecord {
        // Swing family: sword, axe, hammer, bow, cast, fist or bite.
        StringName style;
        // Figure animation of a swing; empty on the basic tools and bare hands.
        StringName action;
        int tier = 0;
        int damage = 0;
        int chop = 0;
        int mine = 0;
        float reach = 0.0f;
        // Health given back to an own structure struck with the tool.
        int repair = 0;
        String hint;
        bool operator==(const ToolRecord& o) const;
    };

    // One forging step between weapon tiers; the steps for tiers 0 and 1 are empty (level 0, no cost).
    struct ForgeStep {
        int level = 0;
        Cost cost;
    };

    // What forging one weapon of a calling's line takes. Compared by value: a recipe is accepted only
    // when it equals one that `upgrades_for` gives for the forger's own calling.
    struct Recipe {
        StringName item;
        StringName replaces;
        int level = 0;
        Cost cost;
        int tier = 0;
        bool operator==(const Recipe& o) const;
        bool operator!=(const Recipe& o) const { return !(*this == o); }
    };

    using WeaponLine = std::array<StringName, 7>;

    static const std::array<StringName, 3> MATERIALS;
    // Every carried or held item but bare hands.
    static const IdTable<ItemRecord> DATA;
    // The equipment, the fangs and bare hands.
    static const IdTable<ToolRecord> TOOLS;
    // Each calling's seven weapons in tier order, keyed by calling id.
    static const IdTable<WeaponLine> WEAPONS;
    // Indexed by the tier being forged.
    static const std::array<ForgeStep, 8> UPGRADES;
    static const std::array<Color, 7> TIER_COLORS;
    static const std::array<String, 7> TIER_NAMES;
    // By prestige step (prestige / 5, clamped to 0..6).
    static const std::array<Color, 7> PRESTIGE_TINTS;
    static const std::array<int, 7> PRESTIGE_COINS;

    // The forging recipes of the calling's line, tiers 2 to 7; empty for a calling without a line.
    static std::vector<Recipe> upgrades_for(const StringName& calling);
    // The calling's tier-1 weapon; bare hands for a calling without a line.
    static StringName class_weapon(const StringName& calling);
    static int tier(const StringName& id);
    static String display_name(const StringName& id);
    // Logical path of the item's image; empty for an id without a row.
    static String icon(const StringName& id);
    static bool is_equipment(const StringName& id);
    static int stack_size(const StringName& id);
    static int heal(const StringName& id);
    // The tool record; bare hands' for any id without one.
    static const ToolRecord& tool(const StringName& id);
    // "4 Wood, 2 Bone": the materials in their own order first, then the other items in the cost's order.
    static String describe(const Cost& cost);
    static bool is_consumable(const StringName& id);
    static bool is_potion(const StringName& id);
    static String potion_effect(const StringName& id);
    static Color tier_color(const StringName& id);
    static Color prestige_tint(int64_t prestige);
    // Logical path of the prestige step's coin image.
    static String prestige_icon(int64_t prestige);
};
