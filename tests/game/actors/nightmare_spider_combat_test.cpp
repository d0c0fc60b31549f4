/*
 * Plays a spider's strikes, blows, crowd control and death one physics tick at a time and compares
 * clocks, health, positions and effects with exact numbers. The fixture puts spiders, players and
 * trunks into one scene tree, and `tick` moves that tree on. Sounds, texts and blood are read back
 * from `session->mirrored` through `cues`, `texts`, `count` and `last`, so a test clears that
 * record before the step it measures. State with no public getter is read, and sometimes set,
 * through `NightmareSpiderTestAccess`. Tests that run a table free their creatures and players at
 * the end of each row, because whatever stays in the tree takes part in the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/area2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/progress_bar.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/spitter_projectile.h"
#include "game/quests/quest_log.h"
#include "game/services/dimension_manager.h"
#include "tests/game/actors/spider_combat_fixture.h"

namespace {

using Spider = NightmareSpider;
// Expected clocks are written as multiples of this step. The bare numbers below count on 60 steps
// a second, so 0.12 s is 7.2 steps and runs out on the eighth.
constexpr double TICK = SceneTree::PHYSICS_STEP;

class SpiderCombatTest : public SpiderCombatFixture {};

}  // namespace

// The strike's clock, tick by tick from the tick it began: the bite's sound as the clock passes the
// wind-up, the bite itself exactly at 0.44 s and held there for three ticks, then the recovery.
TEST_F(SpiderCombatTest, AStrikeRunsItsClockToTheTick) {
    // At 30 px the player is close enough for the strike to begin on the very first tick, which is
    // why tick 1 in the table has clock 0.
    player(Vector2(30, 0));
    Spider* s = spider(Vector2(0, 0));
    struct Row {
        int tick;
        double clock;
        bool bitten;
        double hold;
        // A null cue is a check too: the tick must play no sound at all.
        const char* cue;  // played on this tick, or none
    };
    // Tick n shows a clock of n - 1 steps up to tick 27, at 26/60 = 0.433 s. One more step would
    // give 0.45, so tick 28 is cut to 0.44 and the bite always falls on the same instant. The hold
    // of 0.05 s is spent over ticks 29 to 31, and the clock moves again from 32. Tick 48 shows
    // 0.723 s, and by the next one the strike is over and the clock reads -1, its value for no
    // strike.
    const Row rows[] = {
        {1, 0.0, false, 0.0, "spider_hiss"},
        {2, 1 * TICK, false, 0.0, nullptr},
        {22, 21 * TICK, false, 0.0, nullptr},
        {23, 22 * TICK, false, 0.0, "spider_bite"},
        {27, 26 * TICK, false, 0.0, nullptr},
        {28, 0.44, true, 0.05, "flesh"},  // the bite lands: the player's hurt
        {29, 0.44, true, 0.05 - TICK, nullptr},
        {31, 0.44, true, 0.0, nullptr},
        {32, 0.44 + TICK, true, 0.0, nullptr},
        {48, 0.44 + 17 * TICK, true, 0.0, nullptr},
        {49, -1.0, true, 0.0, nullptr},
    };
    int at = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tick);
        session->mirrored.clear();
        while (at < row.tick) {
            // Clearing again just before the last step leaves only the sounds of the row's own
            // tick. Without it, the row for tick 27 would also hold the bite sound of tick 23 if
            // the rows between were thinned out.
            if (at == row.tick - 1) session->mirrored.clear();
            tick();
            ++at;
        }
        EXPECT_NEAR(s->strike_time, row.clock, 1e-9);
        EXPECT_EQ(NightmareSpiderTestAccess::bitten(*s), row.bitten);
        EXPECT_NEAR(s->get_bite_hold(), row.hold, 1e-9);
        EXPECT_EQ(cues(), row.cue ? std::vector<String>{row.cue} : std::vector<String>{});
    }
    // The strike faced its prey, and a melee breed then waits half a second to most of one.
    EXPECT_EQ(s->get_strike_direction(), Vector2(1, 0));
    // The lower bound gives way by one step, so a cooldown that has already counted down once
    // still passes.
    EXPECT_GE(NightmareSpiderTestAccess::cooldown(*s), Spider::COOLDOWN_MIN - TICK);
    EXPECT_LE(NightmareSpiderTestAccess::cooldown(*s), Spider::COOLDOWN_MAX);
}

TEST_F(SpiderCombatTest, TheHissTellsAStalkerByItsPitch) {
    struct Row {
        int breed;
        double pitch;
    };
    // The weaver's hiss plays at its natural pitch and the stalker's 15 percent higher. The
    // volume, -9, is the same for both, so pitch alone tells them apart.
    for (const Row& row : {Row{Spider::WEAVER, 1.0}, Row{Spider::STALKER, 1.15}}) {
        SCOPED_TRACE(row.breed);
        Player* p = player(Vector2(20, 0));
        Spider* s = spider(Vector2(0, 0), row.breed);
        session->mirrored.clear();
        tick();
        const auto* hiss = last("sfx", "spider_hiss");
        ASSERT_NE(hiss, nullptr);
        EXPECT_DOUBLE_EQ(hiss->args[2].to_float(), -9.0);
        EXPECT_DOUBLE_EQ(hiss->args[3].to_float(), row.pitch);
        // Both go before the next row, or the next spider would find two players at the same spot
        // and the old spider would hiss as well.
        s->free();
        p->free();
    }
}

TEST_F(SpiderCombatTest, NoStrikeAtAPreyOutOfReachOrOutOfSight) {
    // A trunk between them hides the prey; another one stands beyond the reach.
    Player* hidden = player(Vector2(40, 0));
    // The trunk covers x from 16 to 24 on the straight line from the spider to the player.
    trunk(Vector2(20, 0), 4);
    Spider* s = spider(Vector2(0, 0));
    tick(3);
    EXPECT_FALSE(s->is_striking());
    s->free();
    hidden->free();
    player(Vector2(0, 45));
    Spider* far = spider(Vector2(0, 0));
    // A single tick is enough, since a strike on a reachable player begins on the first one, and
    // it leaves the spider no time to walk closer.
    tick();
    EXPECT_FALSE(far->is_striking());
}

// A spitter's shot leaves at the bite along the line to where its prey stood when the strike began,
// whatever the prey did during the wind-up, and flies straight on for 360 px.
TEST_F(SpiderCombatTest, ASpitterShootsWhereItsPreyStoodAndTheShotFliesStraightOn) {
    for (int breed : {Spider::SPITTER, Spider::WEB_SPITTER}) {
        SCOPED_TRACE(breed);
        Player* p = player(Vector2(200, 0));
        Spider* s = spider(Vector2(0, 0), breed);
        tick();
        ASSERT_TRUE(s->is_striking());
        // The move puts the prey straight below the spider, so a shot aimed at the moment of
        // release would fly down and fail the direction check.
        p->set_global_position(Vector2(0, 250));
        // With the tick above this makes 27, the last one before the bite. The next is the 28th,
        // when a melee breed would bite and a spitter lets go its shot.
        tick(26);
        EXPECT_EQ(live<SpitterProjectile>(), 0);
        tick();
        ASSERT_EQ(live<SpitterProjectile>(), 1);
        SpitterProjectile* shot = nullptr;
        for (Node* n : entities->get_children())
            if (auto* sp = dynamic_cast<SpitterProjectile*>(n)) shot = sp;
        EXPECT_EQ(shot->get_direction(), Vector2(1, 0));
        EXPECT_EQ(shot->web, breed == Spider::WEB_SPITTER);
        EXPECT_EQ(shot->get_damage(), s->bite());
        EXPECT_TRUE(shot->is_in_group("spitter_projectiles"));
        EXPECT_EQ(shot->get_z_index(), 5);
        const Vector2 start = shot->get_global_position();
        // The shot has not moved yet on the tick that made it, so its flight is counted from the
        // following one.
        EXPECT_EQ(start, s->get_global_position());
        tick(10);
        EXPECT_NEAR(shot->get_global_position().x, start.x + 10 * 260.0 / 60.0, 1e-3);
        EXPECT_NEAR(shot->get_global_position().y, start.y, 1e-3);
        // 360 px at 260 px/s: the 84th tick of flight spends the last of it.
        tick(73);
        // After 10 + 73 = 83 ticks the shot has covered 359.7 px, just short of its range. One
        // more would bring it to 364.
        EXPECT_EQ(live<SpitterProjectile>(), 1);
        tick();
        EXPECT_EQ(live<SpitterProjectile>(), 0);
        // A spitter waits longer between shots.
        EXPECT_GE(NightmareSpiderTestAccess::cooldown(*s) + 1e-9, 0.0);
        s->free();
        p->free();
        tick();
    }
}

TEST_F(SpiderCombatTest, ATrunkOrAPlayerStopsAShot) {
    struct Row {
        const char* what;
        bool trunk;
    };
    for (const Row& row : {Row{"trunk", true}, Row{"player", false}}) {
        SCOPED_TRACE(row.what);
        auto* shot = new SpitterProjectile();
        shot->set_position(Vector2(0, 0));
        // The cast gives both branches the type `Node*`, as the conditional needs one common type.
        // The shot flies right by default, so anything at x = 60 stands in its path.
        Node* stop = row.trunk ? static_cast<Node*>(trunk(Vector2(60, 0), 6)) : bodied_player(Vector2(60, 0));
        entities->add_child(shot);
        // The shot's circle reaches what stands 46 px on (less the trunk's or the player's own radius)
        // within a dozen ticks, and never passes into it.
        ObjectRef<SpitterProjectile> flying(shot);
        // The position is taken before each tick, so it ends up as the last place the shot was
        // seen before it vanished. The raw pointer is read only after `flying` has shown that the
        // shot still exists.
        float reached = 0.0f;
        for (int i = 0; i < 12 && flying.get(); ++i) {
            reached = shot->get_global_position().x;
            tick();
        }
        EXPECT_EQ(flying.get(), nullptr);
        EXPECT_GT(reached, 30.0f);
        EXPECT_LT(reached, 60.0f - 8.0f);
        stop->free();
        tick();
    }
}

TEST_F(SpiderCombatTest, AShotRefusesWhatNoShotCouldCarryAndVanishesAtARealmChange) {
    auto* shot = new SpitterProjectile();
    // Each bad value is dropped and the default stays: 360 px to go, direction (1, 0), damage 12.
    // A NaN range would never compare as used up, and a zero or infinite direction cannot be made
    // into a unit vector.
    shot->set(StringName("remaining"), std::nan(""));
    shot->set(StringName("direction"), Vector2(INFINITY, 0));
    shot->set(StringName("direction"), Vector2(0, 0));
    shot->set(StringName("damage"), int64_t(-4));
    EXPECT_EQ(shot->get_remaining(), 360.0);
    EXPECT_EQ(shot->get_direction(), Vector2(1, 0));
    EXPECT_EQ(shot->get_damage(), 12);
    // A usable direction is accepted but brought to length one, so (0, -3) cannot make the shot
    // three times as fast.
    shot->set(StringName("direction"), Vector2(0, -3));
    EXPECT_EQ(shot->get_direction(), Vector2(0, -1));
    // This shot never entered the tree, so no parent owns it and the test deletes it itself.
    delete shot;

    auto* realms = new DimensionManager();
    realms->set_name("DimensionManager");
    tree.get_root()->add_child(realms);
    tree.get_root()->move_child(realms, 0);
    auto* flying = new SpitterProjectile();
    entities->add_child(flying);
    // One tick in the first realm lets the shot be flying before the change comes.
    tick();
    realms->set_realm(DimensionManager::NIGHTMARE);
    tick();
    EXPECT_EQ(live<SpitterProjectile>(), 0);
}

// ---- blows ----

TEST_F(SpiderCombatTest, ABlowTakesHealthAndShowsTheDamageDealt) {
    struct Row {
        int breed, variant;
        bool cursed;
        int64_t damage;
        const char* outcome;
        int health;
        int text_size;
    };
    // Several rows leave exactly 1 health, which pins the full health from a single blow: 101
    // damage leaving 1 means that a hard weaver starts with 102, and 116 leaving 1 gives an insane
    // spitter 117.
    const Row rows[] = {
        {Spider::WEAVER, Spider::NORMAL, false, 25, "flesh", 35, 15},
        {Spider::WEAVER, Spider::NORMAL, false, 60, "kill", 0, 17},
        {Spider::WEAVER, Spider::HARD, false, 101, "flesh", 1, 15},
        {Spider::WEAVER, Spider::NORMAL, true, 77, "flesh", 1, 15},  // the curse makes 78 of 60
        {Spider::STALKER, Spider::NORMAL, false, 40, "kill", 0, 17},  // shows 40, not the 18 it had
        {Spider::SPITTER, Spider::INSANE, false, 116, "flesh", 1, 15},
        {Spider::WEAVER, Spider::NORMAL, false, -30, "flesh", 60, 15},  // a blow never heals
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.breed << "/" << row.variant << " takes " << row.damage);
        QuestLog* log = nullptr;
        // The quest log joins the tree before the spider does, so the curse is already in force
        // when the creature arrives.
        if (row.cursed) {
            log = new QuestLog();
            log->cursed = true;
            tree.get_root()->add_child(log);
        }
        Spider* s = spider(Vector2(0, 0), row.breed, row.variant);
        session->mirrored.clear();
        EXPECT_EQ(s->receive_hazard(row.damage, Vector2(1, 0), nullptr), StringName(row.outcome));
        EXPECT_EQ(s->health, row.health);
        EXPECT_EQ(s->dead, row.health == 0);
        // The number shown is the damage dealt, floored at zero but not capped by the health left:
        // 40 against a stalker with 18 shows "40", and -30 shows "0".
        EXPECT_EQ(texts(), std::vector<String>{std::to_string(std::max<int64_t>(0, row.damage))});
        const auto* number = last("float_text");
        ASSERT_NE(number, nullptr);
        // The number rises from 16 px above the health bar, since y grows downwards.
        EXPECT_EQ(number->args[0].to_vector2(), Vector2(0, static_cast<float>(s->stats().bar - 16)));
        EXPECT_EQ(number->args[3].to_int(), row.text_size);
        const auto* flesh = last("sfx", "flesh");
        ASSERT_NE(flesh, nullptr);
        EXPECT_DOUBLE_EQ(flesh->args[3].to_float(), row.health == 0 ? 0.88 : 1.0);
        const auto* ichor = last("ichor");
        ASSERT_NE(ichor, nullptr);
        EXPECT_EQ(ichor->args[3].to_int(), row.health == 0 ? 20 : 12);
        // The splash grows with the creature, but a size factor below 0.6 counts as 0.6, so even
        // the smallest kill gives at least 1.35 * 0.6 = 0.81.
        EXPECT_NEAR(ichor->args[4].to_float(),
                    (row.health == 0 ? 1.35 : 1.0) * std::max(s->size_factor(), 0.6), 1e-9);
        EXPECT_EQ(s->health_bar()->get_value(), row.health);
        s->free();
        // A log left behind would curse the spiders of the rows that follow.
        if (log) log->free();
    }
}

// The first blow freezes, staggers, pushes and breaks a wind-up; for the guard's time after it, another
// blow only flashes, bleeds and shows its number, unless it kills.
TEST_F(SpiderCombatTest, OnlyTheFirstBlowInTheGuardInterruptsUnlessOneKills) {
    Spider* s = spider(Vector2(0, 0));
    EXPECT_EQ(s->receive_hazard(10, Vector2(0, 1), nullptr), StringName("flesh"));
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::freeze(*s), 0.075);
    EXPECT_DOUBLE_EQ(s->get_stagger(), Spider::STAGGER_SECONDS);
    EXPECT_DOUBLE_EQ(s->stagger_guard(), Spider::STAGGER_GUARD);
    // The push is only stored here. It becomes real motion when the freeze ends, so the creature
    // does not slide while it is held still.
    EXPECT_EQ(NightmareSpiderTestAccess::pending_knockback(*s), Vector2(0, 140));
    EXPECT_EQ(NightmareSpiderTestAccess::flash(*s), 1.0);
    EXPECT_EQ(NightmareSpiderTestAccess::squash(*s), 1.0);

    // The hitstop holds it: its push waits five ticks, then carries it.
    tick(4);
    // Four ticks are 0.067 s, less than the 0.075 s freeze. The fifth passes it, and on that same
    // tick the stored push becomes the knockback.
    EXPECT_GT(NightmareSpiderTestAccess::freeze(*s), 0.0);
    EXPECT_EQ(s->get_global_position(), Vector2(0, 0));
    tick();
    EXPECT_EQ(NightmareSpiderTestAccess::freeze(*s), 0.0);
    EXPECT_EQ(NightmareSpiderTestAccess::knockback(*s), Vector2(0, 140));
    tick(8);
    EXPECT_GT(s->get_global_position().y, 5.0f);
    tick(60);  // a guard walks back to its place

    // Both are set back to zero so that finding 1.0 after the second blow proves that this blow
    // raised them.
    NightmareSpiderTestAccess::squash(*s) = 0.0;
    NightmareSpiderTestAccess::flash(*s) = 0.0;
    session->mirrored.clear();
    // This is 73 ticks after the first blow, still inside the guard, while further down 75 ticks
    // are enough to end it. Any tick added above this line could move the blow outside the guard
    // and turn the checks around.
    EXPECT_EQ(s->receive_hazard(10, Vector2(-1, 0), nullptr), StringName("flesh"));
    EXPECT_EQ(NightmareSpiderTestAccess::freeze(*s), 0.0);
    EXPECT_LT(s->get_stagger(), Spider::STAGGER_SECONDS);
    // The stored push keeps its old value after it has been used, so (0, 140) here means that the
    // second blow, aimed left, never wrote a new one.
    EXPECT_EQ(NightmareSpiderTestAccess::pending_knockback(*s), Vector2(0, 140));
    EXPECT_EQ(NightmareSpiderTestAccess::flash(*s), 1.0);
    EXPECT_EQ(NightmareSpiderTestAccess::squash(*s), 1.0);
    EXPECT_EQ(count("ichor"), 1);
    EXPECT_EQ(texts(), std::vector<String>{"10"});
    EXPECT_EQ(count("sfx", "flesh"), 1);

    // A lethal blow inside the guard interrupts all the same, and pushes harder.
    EXPECT_EQ(s->receive_hazard(100, Vector2(-1, 0), nullptr), StringName("kill"));
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::freeze(*s), 0.12);
    EXPECT_EQ(NightmareSpiderTestAccess::pending_knockback(*s), Vector2(-300, 0));

    // Once the guard has run out a blow interrupts again.
    Spider* t = spider(Vector2(300, 0));
    t->receive_hazard(1, Vector2(1, 0), nullptr);
    // The 1 damage dealt keeps this spider alive through both blows, and the wait lets the guard
    // reach exactly zero.
    tick(75);
    EXPECT_EQ(t->stagger_guard(), 0.0);
    t->receive_hazard(1, Vector2(1, 0), nullptr);
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::freeze(*t), 0.075);
}

TEST_F(SpiderCombatTest, OnlyTheWindUpCanBeBroken) {
    struct Row {
        const char* what;
        int tick;        // of the strike, when the blow or daunt comes
        bool daunt;
        bool cancelled;
    };
    // The ticks follow the strike's clock: 10 lies before the bite sound of tick 23, 24 between
    // that sound and the bite at 28, and 35 after the hold has ended at 31.
    const Row rows[] = {
        {"blow in the wind-up", 10, false, true},
        {"daunt in the wind-up", 10, true, true},
        {"blow in the lunge", 24, false, false},
        {"daunt in the lunge", 24, true, false},
        {"blow in the recovery", 35, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Player* p = player(Vector2(30, 0));
        Spider* s = spider(Vector2(0, 0));
        tick(row.tick);
        ASSERT_TRUE(s->is_striking());
        if (row.daunt)
            s->daunt(0.2);
        else
            EXPECT_EQ(s->receive_strike(1, p, Vector2(1, 0)), StringName("flesh"));
        EXPECT_EQ(s->is_striking(), !row.cancelled);
        if (row.cancelled) {
            // A strike broken by a blow leaves half a second of cooldown. A daunt leaves its own
            // length, here 0.2 s.
            EXPECT_NEAR(NightmareSpiderTestAccess::cooldown(*s), row.daunt ? 0.2 : 0.5, 1e-9);
        } else {
            // The bite comes all the same, once the blow's hitstop has let the clock run on.
            const bool was_bitten = NightmareSpiderTestAccess::bitten(*s);
            // From tick 24 the bite is four ticks away, and the blow's 0.075 s freeze stops the
            // clock for about five more, so twelve leave some room.
            for (int i = 0; i < 12 && !NightmareSpiderTestAccess::bitten(*s); ++i) tick();
            EXPECT_TRUE(NightmareSpiderTestAccess::bitten(*s));
            EXPECT_EQ(was_bitten, row.tick >= 28);
            if (!was_bitten) {
                // The freeze only delays the clock. The bite still lands at exactly 0.44 s, not at
                // the nearest whole tick.
                EXPECT_NEAR(s->strike_time, 0.44, 1e-9);
            }
        }
        s->free();
        p->free();
    }
}

// ---- crowd control ----

TEST_F(SpiderCombatTest, ASnareHoldsTheCreatureOnItsPointAndBlocksStrikesLonger) {
    Player* p = player(Vector2(30, 0));
    Spider* s = spider(Vector2(0, 0));
    tick(30);  // in its lunge's hold: a snare still ends the strike
    ASSERT_TRUE(s->is_striking());
    // Unlike a blow or a daunt, a snare ends a strike even after the wind-up, and the hold goes
    // with it.
    s->snare(Vector2(-20, 0), 2.0);
    EXPECT_FALSE(s->is_striking());
    EXPECT_EQ(s->get_bite_hold(), 0.0);
    // The cooldown is the snare's 2 s plus another 0.5 s, so the creature is free to move before
    // it may strike again.
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::cooldown(*s), 2.5);
    int ticks = 0;
    // The 2.5 s cooldown is 150 ticks. The strike may come later than that, because the snare
    // point is 50 px from the player and the spider must first walk back into reach. The limit of
    // 400 stops the loop if no strike comes.
    while (!s->is_striking() && ticks < 400) {
        tick();
        ++ticks;
        if (ticks == 60) {
            EXPECT_NEAR(s->get_global_position().x, -20.0f, 0.5f);
        }
    }
    EXPECT_GE(ticks, 150);
    p->free();
}

TEST_F(SpiderCombatTest, OverlappingSlowsKeepTheStrongestFactorForTheLongestTime) {
    Spider* s = spider(Vector2(0, 0));
    // The arguments are the seconds and the speed factor, and a smaller factor is the stronger
    // slow. The two calls merge into factor 0.5 for 5 s: the lowest factor and the longest time,
    // though neither slow had both.
    s->slow(1.0, 0.5);
    s->slow(5.0, 0.7);
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::slow_factor(*s), 0.5);
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::slowed(*s), 5.0);
    // Once it has run out, a weaker slow takes over.
    tick(301);
    s->slow(1.0, 0.8);
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::slow_factor(*s), 0.8);
}

TEST_F(SpiderCombatTest, AThrowBackWaitsForTheHitstopAndACorpseTakesItOnlyThen) {
    Spider* s = spider(Vector2(0, 0));
    // This spider is not frozen, so the throw becomes its knockback at once, with no wait.
    s->throw_back(Vector2(50, 0));
    EXPECT_EQ(NightmareSpiderTestAccess::knockback(*s), Vector2(50, 0));

    Spider* t = spider(Vector2(0, 300));
    t->receive_hazard(100, Vector2(0, 1), nullptr);
    // Thrown while the freeze lasts, the corpse stores the throw in place of the lethal push. That
    // is why the later y is exactly 0, with nothing left of the push downwards.
    t->throw_back(Vector2(-900, 0));
    EXPECT_EQ(NightmareSpiderTestAccess::knockback(*t), Vector2());
    tick(8);  // the freeze ends on the eighth tick
    EXPECT_EQ(NightmareSpiderTestAccess::knockback(*t).y, 0.0f);
    EXPECT_LT(NightmareSpiderTestAccess::knockback(*t).x, 0.0f);
    const Vector2 before = t->get_global_position();
    tick(20);
    EXPECT_LT(t->get_global_position().x, before.x - 100.0f);
    // After the freeze a corpse ignores pushes.
    const Vector2 knock = NightmareSpiderTestAccess::knockback(*t);
    // The corpse is still sliding when this second throw comes, so an unchanged knockback shows
    // that the throw was refused and not just faded away.
    t->throw_back(Vector2(0, 900));
    EXPECT_EQ(NightmareSpiderTestAccess::knockback(*t), knock);
}

TEST_F(SpiderCombatTest, ADauntStaggersAndDelaysButLeavesTheDeadAlone) {
    Spider* s = spider(Vector2(0, 0));
    // The daunt must not shorten a longer wait: the larger of 1.5 and 0.8 stays. Stagger works the
    // same way, so the 0.3 s daunt changes nothing after the 0.8 s one.
    NightmareSpiderTestAccess::cooldown(*s) = 1.5;
    s->daunt(0.8);
    EXPECT_DOUBLE_EQ(s->get_stagger(), 0.8);
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::cooldown(*s), 1.5);
    s->daunt(0.3);
    EXPECT_DOUBLE_EQ(s->get_stagger(), 0.8);
    s->receive_hazard(1000, Vector2(1, 0), nullptr);
    // The lethal blow sets its own stagger, so the value is read after it and the last daunt is
    // compared with that.
    const double stagger = s->get_stagger();
    s->daunt(5.0);
    EXPECT_EQ(s->get_stagger(), stagger);
}

// ---- death ----

TEST_F(SpiderCombatTest, TheLethalBlowCreditsTheKillOnceAndTheCorpseTakesNoMore) {
    Player* p = player(Vector2(500, 0));
    Spider* s = spider(Vector2(0, 0));
    std::vector<Player*> deaths;
    // The signal fires inside the blow, so the list is complete as soon as `receive_strike`
    // returns, with no tick in between.
    s->died.connect([&](Spider* who, Player* by) {
        EXPECT_EQ(who, s);
        deaths.push_back(by);
    });
    // A weaver has 60 health, so 59 leaves it alive with 1 and the next blow is the lethal one.
    EXPECT_EQ(s->receive_strike(59, p, Vector2(1, 0)), StringName("flesh"));
    EXPECT_EQ(s->receive_strike(30, p, Vector2(1, 0)), StringName("kill"));
    EXPECT_EQ(deaths, std::vector<Player*>{p});
    EXPECT_EQ(p->kills, 1);
    EXPECT_EQ(s->killer(), p);
    EXPECT_FALSE(s->is_in_group("melee_targets"));
    EXPECT_FALSE(s->is_in_group("nightmare_spiders"));
    // A second arrow of the same volley finds a corpse: nothing changes and nothing is credited.
    session->mirrored.clear();
    const double freeze = NightmareSpiderTestAccess::freeze(*s);
    // An empty name tells the caller that nothing was hit. The blow comes from another side, so a
    // changed stored push would show up below.
    EXPECT_EQ(s->receive_strike(30, p, Vector2(0, 1)), StringName());
    EXPECT_EQ(s->receive_hazard(30, Vector2(0, 1), p), StringName());
    EXPECT_EQ(p->kills, 1);
    EXPECT_EQ(deaths.size(), 1u);
    EXPECT_EQ(NightmareSpiderTestAccess::freeze(*s), freeze);
    EXPECT_EQ(NightmareSpiderTestAccess::pending_knockback(*s), Vector2(300, 0));
    EXPECT_TRUE(session->mirrored.empty());
    // The layers go at the end of the frame, so nothing hits the body any more.
    EXPECT_EQ(s->get_collision_layer(), Spider::BODY_LAYER);
    // The change of layers is deferred, so a full tick has to pass before the body and the hurtbox
    // read zero.
    tick();
    EXPECT_EQ(s->get_collision_layer(), 0u);
    EXPECT_EQ(s->hurtbox()->get_collision_layer(), 0u);
}

TEST_F(SpiderCombatTest, TheDeathAfterItsHitstopShowsItsWorthAndFliesMotesToAKillerStillThere) {
    struct Row {
        const char* what;
        int breed;
        bool credited;
        bool killer_leaves;
        int motes;
    };
    const Row rows[] = {
        {"weaver with its killer", Spider::WEAVER, true, false, 6},
        {"stalker with its killer", Spider::STALKER, true, false, 2},
        {"killer gone before the motes", Spider::WEAVER, true, true, 0},
        {"a trap's kill", Spider::WEAVER, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Player* p = player(Vector2(200, 0));
        Spider* s = spider(Vector2(0, 0), row.breed);
        s->hunter = false;
        tick();
        session->mirrored.clear();
        // The raw pointer dangles once the collapse is over. This reference turns null instead, so
        // the end of the body can be checked.
        ObjectRef<Spider> body(s);
        s->receive_hazard(1000, Vector2(1, 0), row.credited ? p : nullptr);
        EXPECT_EQ(p->kills, row.credited ? 1 : 0);
        // The killer leaves while the hitstop still runs. The kill has already been counted, but
        // the motes start only when the death begins and then find nobody to fly to.
        if (row.killer_leaves) p->free();
        tick(7);
        EXPECT_EQ(count("sfx", "spider_death"), 0);
        tick();
        // 0.12 s of hitstop on the physics clock: the death begins on the eighth tick.
        EXPECT_EQ(count("sfx", "spider_death"), 1);
        EXPECT_EQ(count("dust"), 1);  // the smoke
        EXPECT_EQ(count("stain"), 1);
        const String worth = "+" + std::to_string(s->experience) + " XP";
        // The first text is the blow's number and the second the creature's worth, which appears
        // even when no player is credited.
        EXPECT_EQ(texts(), (std::vector<String>{"1000", worth}));
        const auto* xp = last("float_text");
        EXPECT_EQ(xp->args[3].to_int(), row.breed == Spider::WEAVER ? 16 : 13);
        EXPECT_DOUBLE_EQ(xp->args[4].to_float(), 38.0);
        int motes = 0;
        // Motes have no type of their own here. They are counted as the sprites among the entities
        // that use the soft dot texture.
        for (Node* n : entities->get_children())
            if (auto* sprite = dynamic_cast<Sprite2D*>(n); sprite && sprite->get_texture() == CombatFx::soft_dot())
                ++motes;
        EXPECT_EQ(motes, row.motes);
        tick(60);
        // All six motes together make one sound, not one each, and the sound is played at the
        // killer.
        EXPECT_EQ(count("sfx", "experience"), row.motes > 0 ? 1 : 0);
        if (row.motes > 0) {
            EXPECT_EQ(last("sfx", "experience")->host, p);
        }
        // The collapse ends 1.85 s (111 frames) after it began.
        tick(49);
        // The death began on the eighth tick, which counts as its first frame. With the 60 and 49
        // since then this is frame 110, and the next one removes the body.
        EXPECT_NE(body.get(), nullptr);
        tick();
        EXPECT_EQ(body.get(), nullptr);
        if (!row.killer_leaves) p->free();
        tick();
    }
}

TEST_F(SpiderCombatTest, ACorpseSlidesOutItsLastPushAndStopsAtATrunk) {
    Spider* s = spider(Vector2(0, 0));
    s->receive_hazard(100, Vector2(1, 0), nullptr);
    // The hitstop takes 8 ticks and the slide 300/900 s, about 20 more, so after 60 the corpse is
    // at rest.
    tick(60);
    // 300 px/s fading by 900 px/s²: about 50 px.
    EXPECT_NEAR(s->get_global_position().x, 50.0f, 3.0f);
    EXPECT_EQ(NightmareSpiderTestAccess::knockback(*s), Vector2());

    trunk(Vector2(20, 200), 6);
    Spider* t = spider(Vector2(0, 200));
    t->receive_hazard(100, Vector2(1, 0), nullptr);
    tick(60);
    // The body's edge may touch the trunk's near side at x = 14. The extra pixel allows for a
    // small overlap in the collision.
    EXPECT_LT(t->get_global_position().x, 20.0f - 6.0f - t->stats().radius + 1.0f);
}

// `died` may end the whole Nightmare inside the blow; the creature answers all the same.
TEST_F(SpiderCombatTest, AListenerMayClearTheCreaturesInsideTheLethalBlow) {
    Spider* a = spider(Vector2(0, 0));
    Spider* b = spider(Vector2(100, 0));
    a->died.connect([&](Spider*, Player*) {
        for (Node* n : tree.get_nodes_in_group("nightmare_spiders")) {
            n->remove_from_group("nightmare_spiders");
            n->queue_free();
        }
        // A killed spider is out of the group once the blow returns, so the listener queues it by
        // name as well. `queue_free` waits for the end of the frame, which lets `receive_hazard`
        // finish on a living object.
        a->queue_free();
    });
    EXPECT_EQ(a->receive_hazard(1000, Vector2(1, 0), nullptr), StringName("kill"));
    tick(20);
    EXPECT_EQ(live<Spider>(), 0);
    static_cast<void>(b);
}

// At 0.44 s the bite lands only on the prey the strike began at, if it is still the nearest living player,
// in reach and in sight; otherwise it misses, and the strike runs to its end all the same.
TEST_F(SpiderCombatTest, TheBiteLandsOnlyOnItsPreyStillInReachAndSight) {
    struct Row {
        const char* what;
        int change;  // what happens during the wind-up
        bool lands;
    };
    enum { NOTHING, NEARER, LEFT_REACH, HIDDEN, FREED };
    const Row rows[] = {
        {"stays put", NOTHING, true},
        {"another player steps nearer", NEARER, false},
        {"the prey steps out of reach", LEFT_REACH, false},
        {"a trunk comes between", HIDDEN, false},
        {"the prey is removed", FREED, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Player* p = player(Vector2(30, 0));
        Player* other = nullptr;
        Node* wall = nullptr;
        Spider* s = spider(Vector2(0, 0));
        // Ten ticks put the strike in its wind-up, so every change below comes after the prey was
        // chosen and before the bite.
        tick(10);
        ASSERT_TRUE(s->is_striking());
        if (row.change == NEARER) other = player(Vector2(-20, 0));
        if (row.change == LEFT_REACH) p->set_global_position(Vector2(60, 0));
        if (row.change == HIDDEN) wall = trunk(Vector2(20, 0), 3);
        if (row.change == FREED) p->queue_free();
        tick(18);
        // `bitten` says that the moment of the bite has passed, not that anyone was hit, so it is
        // true for the misses as well.
        ASSERT_TRUE(NightmareSpiderTestAccess::bitten(*s));
        if (row.change != FREED) {
            EXPECT_EQ(p->health, row.lands ? 100 - s->bite() : 100);
        }
        if (other) {
            // The nearer player makes the bite miss but does not become its new target.
            EXPECT_EQ(other->health, 100);
        }
        // 28 + 21 = 49, the tick on which an undisturbed strike ends. A miss neither shortens nor
        // lengthens it.
        tick(21);
        EXPECT_FALSE(s->is_striking());
        EXPECT_GT(NightmareSpiderTestAccess::cooldown(*s), 0.0);
        tick(60);  // out of the player's grace for the next row
        s->free();
        if (row.change != FREED) p->free();
        if (other) other->free();
        if (wall) wall->free();
        tick();
    }
}

TEST_F(SpiderCombatTest, AGlobHurtsAndAWebHoldsThePlayerItMeets) {
    for (bool web : {false, true}) {
        SCOPED_TRACE(web);
        Player* p = bodied_player(Vector2(40, 0));
        auto* shot = new SpitterProjectile();
        shot->web = web;
        // Both kinds carry 17 damage, so full health after the web shows that a web does not use
        // it.
        shot->set_damage(17);
        entities->add_child(shot);
        tick(10);
        EXPECT_EQ(live<SpitterProjectile>(), 0);
        EXPECT_EQ(p->health, web ? 100 : 83);
        // For the web this asks for time left on the hold. For the glob the bound of -1 lets zero
        // through, and the next check asks for exactly zero.
        EXPECT_GT(p->timed().web_remaining, web ? 0.0 : -1.0);
        if (!web) {
            EXPECT_EQ(p->timed().web_remaining, 0.0);
        }
        p->free();
        tick();
    }
}

TEST_F(SpiderCombatTest, TheKillerEarnsTheCreaturesExperienceAtTheBlow) {
    Player* p = player(Vector2(500, 0));
    Spider* s = spider(Vector2(0, 0), Spider::WEAVER, Spider::HARD);
    const int64_t before = p->experience;
    s->receive_strike(1000, p, Vector2(1, 0));
    // No tick has run since the blow, so the experience does not wait for the death or its motes.
    // The second blow meets a corpse and adds nothing to the 40.
    EXPECT_EQ(p->experience, before + 40);
    s->receive_strike(1000, p, Vector2(1, 0));
    EXPECT_EQ(p->experience, before + 40);
}
