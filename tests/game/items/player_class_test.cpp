/*
 * Checks how a calling's id is resolved and what the calling then gets: title, skills, unlock
 * levels, starting kit, gathering bonus and building discount. Legacy and variant ids pass through
 * canonical() to a current calling, while ids with no calling get neutral fallbacks instead of
 * errors. Several tests compare these tables with those of Items, so both must be keyed by the
 * same calling ids. Most cases are rows run through one loop, with a trace naming the row that
 * failed.
 */
#include "game/items/player_class.h"

#include <gtest/gtest.h>

#include "game/items/items.h"

namespace {

// The legacy id of SWORD_SLINGER, which lookups must still accept.
const StringName ORLISK{"orlisk"};
const StringName UNKNOWN{"no_such_calling"};

}  // namespace

TEST(PlayerClass, CanonicalMapsOnlyTheLegacyAndVariantIds) {
    struct Row {
        StringName id;
        StringName canonical;
    };
    // Only the first two rows change. WILD_WOLF stays itself, which is why it finds no data,
    // skills or weapon line later on, and unknown or empty ids come back untouched.
    const Row rows[] = {
        {ORLISK, PlayerClass::SWORD_SLINGER},
        {PlayerClass::DARK_CLERIC, PlayerClass::CLERIC},
        {PlayerClass::WILD_WOLF, PlayerClass::WILD_WOLF},
        {StringName(), StringName()},
        {UNKNOWN, UNKNOWN},
        {PlayerClass::RANGER, PlayerClass::RANGER},
    };
    for (const Row& r : rows) EXPECT_EQ(PlayerClass::canonical(r.id), r.canonical) << r.id.str();
    // Current ids map to themselves, so resolving an id twice does no harm.
    for (const StringName& id : PlayerClass::ORDER) EXPECT_EQ(PlayerClass::canonical(id), id);
    // Two names for one id, so this pair needs no mapping.
    EXPECT_EQ(PlayerClass::WOODSMAN, PlayerClass::RANGER);
}

TEST(PlayerClass, EveryCallingOfTheOrderHasDataSkillsAndAWeaponLine) {
    ASSERT_EQ(PlayerClass::DATA.size(), 6);
    // The keys must also stand in the same sequence as ORDER, so walking either one gives the
    // callings in the same order.
    EXPECT_EQ(PlayerClass::DATA.keys(),
              std::vector<StringName>(PlayerClass::ORDER.begin(), PlayerClass::ORDER.end()));
    for (const StringName& calling : PlayerClass::ORDER) {
        SCOPED_TRACE(calling.str());
        EXPECT_TRUE(PlayerClass::SKILLS.has(calling));
        EXPECT_TRUE(Items::WEAPONS.has(calling));
        const PlayerClass::CallingRecord& record = *PlayerClass::DATA.find(calling);
        EXPECT_FALSE(record.short_.empty());
        EXPECT_FALSE(record.passive.empty());
        EXPECT_FALSE(record.passive_text.empty());
        EXPECT_FALSE(record.loadout_text.empty());
        EXPECT_FALSE(record.focus.empty());
        // The lore is a short paragraph on the calling's card page.
        EXPECT_GE(record.lore.size(), 270u);
        EXPECT_LE(record.lore.size(), 370u);
        EXPECT_NE(record.lore.find("Zevive Dovo"), String::npos);
        // Every skill of the calling has its record, so the ability bar can show it.
        for (int slot : PlayerClass::SKILL_SLOTS) {
            EXPECT_TRUE(PlayerClass::SKILL_INFO.has(PlayerClass::skill(calling, slot))) << slot;
        }
    }
    // Six callings with five slots each make 30, so a skill added or dropped has to change this
    // count as well.
    EXPECT_EQ(PlayerClass::SKILL_INFO.size(), 30);
    // DATA is keyed by resolved ids only. Code that holds a legacy id has to pass it through
    // canonical() before calling find(), or it gets no record.
    EXPECT_FALSE(PlayerClass::DATA.has(PlayerClass::WILD_WOLF));
    EXPECT_FALSE(PlayerClass::DATA.has(ORLISK));
}

// title() resolves the id first, then falls back to "Player" when no calling matches. The wolf
// form takes that fallback too, as it has no row in DATA.
TEST(PlayerClass, TitlesOfLegacyAndUnknownIds) {
    EXPECT_EQ(PlayerClass::title(ORLISK), "Sword Slinger");
    EXPECT_EQ(PlayerClass::title(PlayerClass::DARK_CLERIC), "Cleric");
    EXPECT_EQ(PlayerClass::title(PlayerClass::WILD_KNIGHT), "Wild Knight");
    EXPECT_EQ(PlayerClass::title(PlayerClass::WILD_WOLF), "Player");
    EXPECT_EQ(PlayerClass::title(StringName()), "Player");
}

TEST(PlayerClass, SkillsBySlot) {
    struct Row {
        StringName calling;
        int slot;
        const char* skill;
    };
    // Legacy and variant ids reach their calling's skills. A calling without skills, an unknown
    // id, and slots outside 0 to 4, such as 5 and -1, all give the empty name, so callers can test
    // for that instead of checking the range.
    const Row rows[] = {
        {ORLISK, PlayerClass::RIGHT_CLICK, "final_verdict"},
        {PlayerClass::SWORD_SLINGER, PlayerClass::T, "grand_verdict"},
        {PlayerClass::DARK_CLERIC, PlayerClass::Q, "prayer_of_mending"},
        {PlayerClass::RANGER, PlayerClass::RIGHT_CLICK, "bow"},
        {PlayerClass::ENGINEER, PlayerClass::R, "spike_bomb"},
        {PlayerClass::BERSERKER, PlayerClass::E, "whirling_axe"},
        {PlayerClass::WILD_KNIGHT, PlayerClass::Q, "wild_shape"},
        {PlayerClass::WILD_WOLF, PlayerClass::Q, ""},
        {PlayerClass::WILD_WOLF, PlayerClass::RIGHT_CLICK, ""},
        {UNKNOWN, PlayerClass::E, ""},
        {PlayerClass::RANGER, 5, ""},
        {PlayerClass::RANGER, -1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.calling.str() + " " + std::to_string(r.slot));
        EXPECT_EQ(PlayerClass::skill(r.calling, r.slot), StringName(r.skill));
    }
}

TEST(PlayerClass, SlotsKeysAndUnlockLevels) {
    // The sequence is not numeric: slot 4 stands third. A loop counting from 0 to 4 would visit
    // the skills in another order.
    EXPECT_EQ(PlayerClass::SKILL_SLOTS, (std::array<int, 5>{0, 1, 4, 2, 3}));
    struct Row {
        int slot;
        const char* key;
        int level;
    };
    const Row rows[] = {{PlayerClass::Q, "Q", 1},
                        {PlayerClass::E, "E", 1},
                        {PlayerClass::RIGHT_CLICK, "Right click", 1},
                        {PlayerClass::R, "R", 10},
                        {PlayerClass::T, "T", 15}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        // SLOT_KEYS is indexed by the slot's own number, not by its position in SKILL_SLOTS.
        // Mixing the two would give the wrong key from the third place on.
        EXPECT_EQ(PlayerClass::SLOT_KEYS[r.slot], r.key);
        EXPECT_EQ(PlayerClass::unlock_level(r.slot), r.level);
    }
    // A slot with no unlock entry counts as open from level 1, even one that does not exist.
    EXPECT_EQ(PlayerClass::unlock_level(9), 1);
    // The entries run by rising level, R at 10 before T at 15.
    EXPECT_EQ(PlayerClass::UNLOCKS[0].slot, PlayerClass::R);
    EXPECT_EQ(PlayerClass::UNLOCKS[1].slot, PlayerClass::T);
}

TEST(PlayerClass, RangersGatherDoubleWoodAndBoneOnly) {
    struct Row {
        StringName calling;
        StringName item;
        int amount;
        int received;
    };
    // The bonus needs both the calling and the item: 3 wood becomes 6 for a ranger but stays 3 for
    // a cleric, and a ranger's 3 stone stays 3. Doubling nothing still gives nothing.
    const Row rows[] = {
        {PlayerClass::RANGER, Items::WOOD, 3, 6},  {PlayerClass::RANGER, Items::BONE, 2, 4},
        {PlayerClass::RANGER, Items::STONE, 3, 3}, {PlayerClass::RANGER, Items::MUSHROOM, 2, 2},
        {PlayerClass::CLERIC, Items::WOOD, 3, 3},  {PlayerClass::ENGINEER, Items::BONE, 5, 5},
        {PlayerClass::RANGER, Items::WOOD, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.calling.str() + " " + r.item.str());
        EXPECT_EQ(PlayerClass::gathered(r.calling, r.item, r.amount), r.received);
    }
}

// The discount takes one from the largest count among wood, bone and stone, and only if that count
// is above one. From wood 1, bone 2, stone 1 the bone drops to 1. With mushroom 5 and bone 2 the
// bone still pays less, because a mushroom is not a building material; a cost of mushrooms alone,
// or an empty one, stays as it is.
TEST(PlayerClass, EngineersPayOneLessOfWhatACostNeedsMost) {
    struct Row {
        Cost base;
        Cost paid;
    };
    const Row rows[] = {
        // The blueprints' own costs.
        {{{Items::WOOD, 4}, {Items::BONE, 2}}, {{Items::WOOD, 3}, {Items::BONE, 2}}},
        {{{Items::STONE, 2}}, {{Items::STONE, 1}}},
        {{{Items::WOOD, 2}, {Items::STONE, 2}}, {{Items::WOOD, 1}, {Items::STONE, 2}}},
        {{{Items::WOOD, 1}, {Items::BONE, 2}, {Items::STONE, 1}},
         {{Items::WOOD, 1}, {Items::BONE, 1}, {Items::STONE, 1}}},
        {{{Items::WOOD, 6}, {Items::BONE, 3}, {Items::STONE, 2}},
         {{Items::WOOD, 5}, {Items::BONE, 3}, {Items::STONE, 2}}},
        // Ties go to the earlier material whatever the cost's order; a single one is never waived.
        {{{Items::STONE, 3}, {Items::BONE, 3}}, {{Items::STONE, 3}, {Items::BONE, 2}}},
        {{{Items::STONE, 1}}, {{Items::STONE, 1}}},
        {{{Items::MUSHROOM, 5}}, {{Items::MUSHROOM, 5}}},
        {{{Items::MUSHROOM, 5}, {Items::BONE, 2}}, {{Items::MUSHROOM, 5}, {Items::BONE, 1}}},
        {{}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Items::describe(r.base));
        // A separate copy is passed in, so the last check of the loop can show that build_cost()
        // left its argument alone.
        Cost base = r.base;
        Cost paid = PlayerClass::build_cost(PlayerClass::ENGINEER, base);
        // Equality of costs ignores order, so this proves the counts only. The check on entries()
        // after the loop covers the order.
        EXPECT_EQ(paid, r.paid);
        EXPECT_EQ(Items::describe(paid), Items::describe(r.paid));
        EXPECT_EQ(base, r.base);
    }
    // The cost keeps its own order, which refunds and texts rely on.
    Cost paid = PlayerClass::build_cost(PlayerClass::ENGINEER, Cost{{Items::STONE, 2}, {Items::WOOD, 2}});
    // Wood wins the tie at 2 although stone is listed first, and its entry is lowered in place
    // instead of being moved.
    EXPECT_EQ(paid.entries(), (std::vector<Cost::Entry>{{Items::STONE, 2}, {Items::WOOD, 1}}));
}

TEST(PlayerClass, OtherCallingsPayTheCostUnchanged) {
    const Cost fence{{Items::WOOD, 4}, {Items::BONE, 2}};
    for (const StringName& calling : {PlayerClass::RANGER, PlayerClass::CLERIC, PlayerClass::SWORD_SLINGER,
                                      ORLISK, PlayerClass::WILD_WOLF, StringName()}) {
        Cost paid = PlayerClass::build_cost(calling, fence);
        // Comparing the entries, not the costs, also proves that the order was kept.
        EXPECT_EQ(paid.entries(), fence.entries()) << calling.str();
    }
}

TEST(PlayerClass, SkillIconsAreSquaresCutAroundTheirCentre) {
    std::optional<PlayerClass::IconCut> dash = PlayerClass::skill_icon("dash");
    ASSERT_TRUE(dash.has_value());
    EXPECT_EQ(dash->sheet, "assets/ranger-reskin/Art/Dark_Fantasy/Woodland_Ranger_character_actions.png");
    // A region is x, y, width, height, so the centre here is 1065 + 150 and 200 + 150, that is
    // (1215, 350). Changing the side alone moves the corner but not the centre.
    EXPECT_EQ(dash->region, Rect2(1065, 200, 300, 300));

    std::optional<PlayerClass::IconCut> snare = PlayerClass::skill_icon("thorn_snare");
    ASSERT_TRUE(snare.has_value());
    // The side differs from skill to skill: 130 here, which puts the centre at (655, 868).
    EXPECT_EQ(snare->region, Rect2(590, 803, 130, 130));

    // The last skills show a whole item image.
    std::optional<PlayerClass::IconCut> bomb = PlayerClass::skill_icon("spike_bomb");
    ASSERT_TRUE(bomb.has_value());
    EXPECT_EQ(bomb->sheet, "assets/items/legacy/item_0633.png");
    // A whole image starts at the origin and spans its full 128 by 128.
    EXPECT_EQ(bomb->region, Rect2(0, 0, 128, 128));
    EXPECT_EQ(PlayerClass::skill_icon("grand_verdict")->sheet, "assets/items/weapons/sword_slinger_5.png");

    // An empty or unknown skill gives no value at all, so callers must test the result before
    // dereferencing it.
    EXPECT_FALSE(PlayerClass::skill_icon(StringName()).has_value());
    EXPECT_FALSE(PlayerClass::skill_icon("no_such_skill").has_value());
}

TEST(PlayerClass, StartingKitsFollowTheFirstWeapon) {
    struct Row {
        StringName calling;
        StringName weapon;
        std::vector<PlayerClass::Kit> loadout;
    };
    // The first weapon comes from the calling's weapon line and is not repeated in the loadout,
    // which holds only the extra materials and food.
    const Row rows[] = {
        {PlayerClass::RANGER, Items::BOW, {{Items::BONE, 2}}},
        {PlayerClass::ENGINEER, Items::FORGE_HAMMER, {{Items::STONE, 4}, {Items::BONE, 3}}},
        {PlayerClass::CLERIC, Items::PRAYER_BOOK, {{Items::MUSHROOM, 2}, {Items::BONE, 2}}},
        {PlayerClass::BERSERKER, Items::BATTLE_AXE, {{Items::MUSHROOM, 1}}},
        {PlayerClass::WILD_KNIGHT, Items::KNIGHTS_LONGSWORD, {{Items::BONE, 2}}},
        {PlayerClass::SWORD_SLINGER, Items::SQUIRES_SWORD, {{Items::MUSHROOM, 1}, {Items::BONE, 2}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.calling.str());
        EXPECT_EQ(Items::class_weapon(r.calling), r.weapon);
        const std::vector<PlayerClass::Kit>& loadout = PlayerClass::DATA.find(r.calling)->loadout;
        // The loop below indexes both lists by the same i, so a difference in length has to stop
        // the test before it reads past the shorter one.
        ASSERT_EQ(loadout.size(), r.loadout.size());
        for (std::size_t i = 0; i < loadout.size(); ++i) {
            EXPECT_EQ(loadout[i].item, r.loadout[i].item);
            EXPECT_EQ(loadout[i].count, r.loadout[i].count);
        }
        // The portrait is optional and only the sword slinger has one, so code reading it for
        // another calling must check first.
        EXPECT_EQ(PlayerClass::DATA.find(r.calling)->portrait.has_value(),
                  r.calling == PlayerClass::SWORD_SLINGER);
    }
    const PlayerClass::Portrait& portrait = *PlayerClass::DATA.find(PlayerClass::SWORD_SLINGER)->portrait;
    EXPECT_FLOAT_EQ(portrait.share, 1.15f);
    EXPECT_FLOAT_EQ(portrait.drop, 0.1f);
}

TEST(PlayerClass, CooldownsAndAimedSkills) {
    struct Row {
        const char* skill;
        double cooldown;
        bool aimed;
    };
    // The skill named bow is the ranger's right-click skill, not the item BOW. Aiming does not
    // follow from the cooldown: final_verdict at 22 is aimed, last_stand at 80 is not.
    const Row rows[] = {{"holy_fire", 1.1, true},  {"bow", 2.5, true},        {"wild_shape", 3, false},
                        {"bold_strike", 8, false}, {"last_stand", 80, false}, {"final_verdict", 22, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.skill);
        const PlayerClass::SkillInfo& info = *PlayerClass::SKILL_INFO.find(r.skill);
        // The comparison allows only a few units of rounding in double, so a 1.1 that had passed
        // through a float would fail.
        EXPECT_DOUBLE_EQ(info.cooldown, r.cooldown);
        EXPECT_EQ(info.aimed, r.aimed);
    }
}
