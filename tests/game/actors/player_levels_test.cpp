/*
 * Checks experience, levels and boons, and what they change in health, damage, speed, loot and
 * building costs. Experience is the source and the level is derived from it: `add_experience`
 * raises the total and applies the levels gained, while a total written directly needs
 * `apply_level` afterwards. Boons are replaced as a whole list by `take_boons`, and their summed
 * effects are kept in `boon_stats`. Signals are recorded to check how often and in what order
 * changes are told.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "tests/game/actors/player_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

// Keeps order and duplicates, which matters: the same boon listed twice counts twice in the
// tempering test.
std::vector<StringName> ids(std::initializer_list<const char*> names) {
    std::vector<StringName> out;
    for (const char* n : names) out.emplace_back(n);
    return out;
}

class PlayerLevelsTest : public PlayerFixture {};

}  // namespace

// The step to level 2 costs 100 and each later one 30 more, so level 5 needs 100 + 130 + 160 + 190
// = 580. Levels outside 1 to 20 are clamped: 0 costs nothing and 25 costs the same as 20.
TEST_F(PlayerLevelsTest, TheLevelCurveCostsThirtyMoreForEachLevel) {
    struct Row {
        int64_t level;
        int64_t total;
    };
    const Row rows[] = {{1, 0}, {2, 100}, {3, 230}, {5, 580}, {10, 1980}, {20, 7030}, {0, 0}, {25, 7030}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(Player::experience_for(r.level), r.total);
    }
    EXPECT_EQ(Player::experience_for(20) - Player::experience_for(19), 640);

    // The same row type read the other way, from total to level. A threshold belongs to the level
    // it opens: 229 is still level 2 and 230 is level 3. Negative totals give 1 and huge ones stop
    // at 20.
    const Row levels[] = {{1, -5},  {1, 0},     {1, 99},    {2, 100},     {2, 229},
                          {3, 230}, {19, 7029}, {20, 7030}, {20, 1000000}};
    for (const Row& r : levels) {
        SCOPED_TRACE(r.total);
        EXPECT_EQ(Player::level_for(r.total), r.level);
    }
}

// Each level past the first adds 5 maximum health and 1 damage: at level 10 that is 100 + 9 × 5 =
// 145 and 9. The two boons together add 10 and 2 on top.
TEST_F(PlayerLevelsTest, ALevelGivesHealthAndDamageAndBoonsAddTheirs) {
    Player* p = spawn();
    p->experience = Player::experience_for(10);
    p->apply_level();
    EXPECT_EQ(p->level, 10);
    EXPECT_EQ(p->max_health, 145);
    EXPECT_EQ(p->level_damage_bonus, 9);

    p->take_boons(ids({"keen_edge", "hardy"}));
    EXPECT_EQ(p->max_health, 155);
    EXPECT_EQ(p->level_damage_bonus, 11);
    EXPECT_EQ(p->health, 155);

    // A restored lower total caps the health at the new maximum.
    p->experience = 0;
    p->apply_level();
    EXPECT_EQ(p->level, 1);
    // The level's share is gone but the boon's stays: 100 + 0 + 10. Bonuses are worked out anew
    // from level and boons, not added to the old maximum.
    EXPECT_EQ(p->max_health, 110);
    EXPECT_EQ(p->health, 110);
}

TEST_F(PlayerLevelsTest, AGainAcrossTwoLevelsHealsTwiceWithinTheNewMaximum) {
    struct Row {
        int64_t health_before;
        int64_t health_after;
    };
    // Each level heals 25. From 40 two levels give 90; from 90 they would give 140, but the new
    // maximum of 110 stops it.
    const Row rows[] = {{40, 90}, {90, 110}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.health_before);
        Player* p = spawn();
        SignalRecorder recorder;
        recorder.watch(p->health_changed, "health_changed");
        recorder.watch(p->experience_changed, "experience_changed");
        p->health = r.health_before;
        p->add_experience(230);
        EXPECT_EQ(p->level, 3);
        EXPECT_EQ(p->max_health, 110);
        EXPECT_EQ(p->health, r.health_after);
        // One announcement per level gained, even though both levels come from a single call. The
        // experience signal follows last, when the level and health are already settled.
        EXPECT_EQ(recorder.count("health_changed"), 2u);
        EXPECT_EQ(recorder.entries.back(),
                  (SignalRecorder::Entry{"experience_changed", Array{Variant(int64_t(230))}}));
        // One text for each level gained, both naming the level reached.
        EXPECT_EQ(float_texts(tree.get_root()),
                  (std::vector<String>{"LEVEL 3  +health  +damage", "LEVEL 3  +health  +damage"}));
        // Four seconds let the floating texts expire. They live in the shared tree, so any left
        // over would be counted in the next row.
        tick(240);
        EXPECT_TRUE(float_texts(tree.get_root()).empty());
    }
}

// Level 19 is reached first, so the second call gains just the final level and its text is the
// last one. The total then passes what level 20 needs, which must not lead to a level 21.
TEST_F(PlayerLevelsTest, TheLastLevelSaysItIsTheMost) {
    Player* p = spawn();
    p->add_experience(Player::experience_for(19));
    p->add_experience(Player::experience_for(20));
    EXPECT_EQ(p->level, 20);
    EXPECT_EQ(p->max_health, 195);
    EXPECT_EQ(float_texts(tree.get_root()).back(), "LEVEL 20  (MAX)");
    EXPECT_EQ(Player::level_up_text(7), "LEVEL 7  +health  +damage");
}

// At 99 the player is one short of level 2, so the health signal has to stay silent.
TEST_F(PlayerLevelsTest, ExperienceWithoutALevelOnlyTellsTheTotal) {
    Player* p = spawn();
    SignalRecorder recorder;
    recorder.watch(p->health_changed, "health_changed");
    recorder.watch(p->experience_changed, "experience_changed");
    p->add_experience(99);
    EXPECT_EQ(p->level, 1);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"experience_changed"});
    // Experience never shrinks.
    p->add_experience(-50);
    // Had the −50 counted, the next single point would give 50 instead of the 100 that opens level
    // 2.
    EXPECT_EQ(p->experience, 99);
    p->add_experience(1);
    EXPECT_EQ(p->level, 2);
    EXPECT_EQ(p->experience, 100);
}

// The kill's worth is scaled, then rounded to a whole number: 15 × 1.2 = 18 with quick_study, and
// 13.8 becomes 14 rather than being cut to 13.
TEST_F(PlayerLevelsTest, BoonsScaleTheExperienceGained) {
    struct Row {
        std::vector<StringName> boons;
        int64_t kill;
        int64_t gained;
    };
    const Row rows[] = {
        {{}, 15, 15},
        {ids({"quick_study"}), 15, 18},
        {ids({"quick_study", "vigil"}), 15, 21},
        // 12 × 1.15 = 13.8.
        {ids({"sacred_relic"}), 12, 14},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.gained);
        Player* p = spawn();
        p->take_boons(r.boons);
        p->earn_kill_experience(r.kill);
        EXPECT_EQ(p->experience, r.gained);
    }
}

// The sharing radius is 900 and includes its edge: the companion at exactly 900 gets a share and
// the one at 901 does not. The fallen one lies just 10 away, so only its death can explain the
// zero.
TEST_F(PlayerLevelsTest, KillsAreSharedWithLivingCompanionsNearbyInCoopOnly) {
    Player* killer = spawn(Vector2(0, 0), Session::HOST_PEER);
    Player* near = spawn(Vector2(500, 0), 2);
    Player* edge = spawn(Vector2(0, 900), 3);
    Player* far = spawn(Vector2(901, 0), 4);
    Player* fallen = spawn(Vector2(10, 0), 5);
    fallen->dead = true;
    near->take_boons(ids({"quick_study"}));

    // Solo play keeps the kill to the killer.
    killer->earn_kill_experience(20);
    EXPECT_EQ(killer->experience, 20);
    EXPECT_EQ(near->experience, 0);

    session()->active = true;
    session()->playing = true;
    // A share does not lessen the killer's own gain: 20 + 20 = 40. The companion with quick_study
    // gets 20 × 1.2 = 24.
    killer->earn_kill_experience(20);
    EXPECT_EQ(killer->experience, 40);
    EXPECT_EQ(near->experience, 24);  // each with its own boons
    EXPECT_EQ(edge->experience, 20);
    EXPECT_EQ(far->experience, 0);
    EXPECT_EQ(fallen->experience, 0);
}

TEST_F(PlayerLevelsTest, BoonsAreCleanedAndSpeedNeverCompounds) {
    Player* p = spawn();
    EXPECT_EQ(p->tuning().max_speed, 140.0);
    p->take_boons(ids({"fleet"}));
    p->take_boons(ids({"fleet"}));
    EXPECT_NEAR(p->tuning().max_speed, 148.4, 1e-9);
    p->take_boons(std::vector<StringName>{});
    EXPECT_NEAR(p->tuning().max_speed, 140.0, 1e-9);

    // A declared list keeps only boon ids, at most a loadout of them.
    Array declared{Variant(int64_t(7)), Variant("not_a_boon"),
                   Variant("hardy"),    Variant(StringName("blood_frenzy")),
                   Variant("fleet"),    Variant("vigil")};
    SignalRecorder recorder;
    recorder.watch(p->health_changed, "health_changed");
    p->take_boons(Variant(declared));
    // The number and the unknown name are dropped before the limit of three applies, so they use
    // up no place. Plain strings and StringNames are both accepted, and vigil, the fourth valid
    // boon, is cut.
    EXPECT_EQ(p->boons, ids({"hardy", "blood_frenzy", "fleet"}));
    EXPECT_EQ(p->boon_stats.health, -5);
    EXPECT_NEAR(p->boon_stats.might, 0.3, 1e-9);
    // Boons can cost health: 100 − 5 = 95, and the current health must come down with the maximum.
    EXPECT_EQ(p->max_health, 95);
    EXPECT_EQ(p->health, 95);
    EXPECT_EQ(recorder.entries.back(),
              (SignalRecorder::Entry{"health_changed", Array{Variant(int64_t(95)), Variant(int64_t(95))}}));

    // A bare string is not a list, even when it names a real boon. It counts as no boons and
    // clears the earlier ones along with their stats.
    p->take_boons(Variant("hardy"));
    EXPECT_TRUE(p->boons.empty());
    EXPECT_EQ(p->boon_stats, Boons::Stats{});
}

// Granting is a separate step from taking: `grant_boon_items` reads the boons already taken and
// changes the pack. Each temper moves the weapon one place up its line, bow to longbow to recurve,
// replacing it so that no older bow is left behind.
TEST_F(PlayerLevelsTest, BoonItemsAndTempersGoIntoThePack) {
    Player* p = spawn();
    p->role = StringName("ranger");
    p->inventory->add(Items::BOW, 1);
    p->take_boons(ids({"woodpile", "tempered", "tempered"}));
    p->grant_boon_items();
    EXPECT_EQ(p->inventory->count(Items::WOOD), 15);
    // Two tempers on the first bow leave the third bow of the line, in the same slot.
    EXPECT_EQ(p->inventory->count(Items::BOW), 0);
    EXPECT_EQ(p->inventory->count(Items::YEW_LONGBOW), 0);
    EXPECT_EQ(p->inventory->count(Items::ELVEN_RECURVE), 1);
    // The tempered bow is taken in hand.
    ASSERT_NE(p->weapon, nullptr);
    EXPECT_EQ(p->weapon->get_equipped(), Items::ELVEN_RECURVE);

    Player* cleric = spawn();
    cleric->role = StringName("cleric");
    cleric->inventory->add(Items::MUSHROOM, 1);
    cleric->take_boons(ids({"field_medic", "tempered"}));
    cleric->grant_boon_items();
    // One mushroom was there before and the boon adds two, so a grant tops up what is held rather
    // than setting the amount.
    EXPECT_EQ(cleric->inventory->count(Items::MUSHROOM), 3);
    // Without a weapon of its line there is nothing to temper.
    EXPECT_EQ(cleric->inventory->count(Items::GILDED_PSALTER), 0);
}

// The flat boon bonus comes after the ranger's doubling: 3 × 2 + 1 = 7. Nothing gathered stays
// nothing, with no bonus on zero, and stone is left alone. The engineer has no doubling, so 3 wood
// and a bonus of 1 give 4.
TEST_F(PlayerLevelsTest, GatheringAndBuildingFollowTheCallingAndTheBoons) {
    struct Row {
        const char* role;
        const char* boon;
        StringName item;
        int64_t amount;
        int64_t yielded;
    };
    const Row rows[] = {
        {"ranger", "forager", Items::WOOD, 3, 7},  {"ranger", "forager", Items::WOOD, 0, 0},
        {"ranger", "forager", Items::BONE, 2, 5},  {"ranger", "", Items::WOOD, 3, 6},
        {"ranger", "forager", Items::STONE, 3, 3}, {"engineer", "iron_constitution", Items::WOOD, 3, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.role << " " << r.boon << " " << r.amount);
        Player* p = spawn();
        p->role = StringName(r.role);
        p->take_boons(*r.boon ? ids({r.boon}) : std::vector<StringName>{});
        EXPECT_EQ(p->gathered(r.item, r.amount), r.yielded);
    }

    Player* engineer = spawn();
    engineer->role = StringName("engineer");
    // The engineer pays 3 of the 4 wood but the full 2 stone, while a ranger pays the price as
    // listed.
    const Cost cost{{Items::WOOD, 4}, {Items::STONE, 2}};
    EXPECT_EQ(engineer->build_cost(cost), (Cost{{Items::WOOD, 3}, {Items::STONE, 2}}));
    Player* ranger = spawn();
    ranger->role = StringName("ranger");
    EXPECT_EQ(ranger->build_cost(cost), cost);
}
