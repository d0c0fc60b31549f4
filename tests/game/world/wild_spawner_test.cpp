/*
 * Runs a spawner of wild spiders on hand-driven physics steps and checks how many may live, which
 * kinds are drawn, where one may rise and what makes them vanish. The fixture builds on the
 * survival fixture and gives the spawner that fixture's fire, clock and Entities node. A test
 * changes the shared state, by felling a player, switching the realm or breaking the dawn, then
 * reads the effect through wilds(). The chance and draw rules are static functions and are checked
 * from tables without a tick. Time passes only through tree.advance, so delays are exact to about
 * one tick.
 */
#include "game/world/wild_spawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/cpu_particles2d.h"
#include "game/quests/quest_log.h"
#include "game/services/groups.h"
#include "tests/game/world/survival_fixture.h"

namespace {

constexpr double TICK = SceneTree::PHYSICS_STEP;

// The world of the clock's tests with a spawner in it, named as the world root names it so the clock
// finds it at the winning dawn. The clock stands still unless a test lets it run, so no night brings a
// Nightmare of its own.
class WildSpawnerTest : public SurvivalTest {
protected:
    WildSpawner* spawner = nullptr;
    Node* entities = nullptr;

    // The base SetUp has to come first, because the world, clock and fire used here are its work.
    // The spawner is given its entities, fire and clock before it joins the tree, so it has them
    // when its first tick comes.
    void SetUp() override {
        SurvivalTest::SetUp();
        clock->set_process(false);
        entities = world->get_node("Entities");
        spawner = new WildSpawner();
        spawner->setup(entities, fire, clock);
        world->add_child(spawner);
    }
    void run(double seconds) {
        // The 1e-9 absorbs the rounding of many summed ticks. Without it a sum that lands a hair
        // under `seconds` would run one tick too many, and the 14.9 s and 0.2 s checks depend on
        // the count.
        for (double t = 0.0; t < seconds - 1e-9; t += TICK) tree.advance(TICK);
    }
    // Ticks until a wild spider lives, at most `limit` seconds; answers the seconds it took.
    double until_one_rises(double limit) {
        // Answers 0 at once when a wild spider already lives, so a caller timing the next rise
        // must start with none. When none rises the answer is about `limit`, not an error, and the
        // caller's upper bound has to catch it.
        double t = 0.0;
        while (spawner->wilds().empty() && t < limit) {
            tree.advance(TICK);
            t += TICK;
        }
        return t;
    }
    Player* another_player(Vector2 at) {
        auto* p = new Player();
        p->set_position(at);
        entities->add_child(p);
        return p;
    }
    int puffs() const {
        // Only direct children of Entities are counted. A node queued for deletion stays a child
        // until it is freed, so it is skipped, or a finished puff would count as a new one.
        int n = 0;
        for (Node* child : entities->get_children())
            if (dynamic_cast<CPUParticles2D*>(child) && !child->is_queued_for_deletion()) ++n;
        return n;
    }
};

}  // namespace

// One living player allows 18 and each further one adds 5: 18, 23, 28. After the second player and
// the fixture's own have fallen, just the third is alive and the cap is back at 18, so it does not
// matter which player survives.
TEST_F(WildSpawnerTest, TheCapCountsTheLivingPlayers) {
    EXPECT_EQ(spawner->capacity(), 18);
    Player* second = another_player(Vector2(-900, 700));
    EXPECT_EQ(spawner->capacity(), 23);
    another_player(Vector2(0, 900));
    EXPECT_EQ(spawner->capacity(), 28);
    fall(second, "bite");
    EXPECT_EQ(spawner->capacity(), 23);
    fall(player, "bite");
    EXPECT_EQ(spawner->capacity(), 18);
}

TEST_F(WildSpawnerTest, TheDeeperTheHarder) {
    struct Row {
        double depth, insane, hard;
    };
    // Both chances are still 0 at 1700. Hard has reached 0.55 by 2800 and insane 0.45 by 3475, and
    // neither grows further by 5000.
    const Row rows[] = {{1000, 0, 0}, {1700, 0, 0}, {2800, 0, 0.55}, {3475, 0.45, 0.55}, {5000, 0.45, 0.55}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        const WildSpawner::Chances c = WildSpawner::variant_chances(r.depth);
        EXPECT_NEAR(c.insane, r.insane, 1e-12);
        EXPECT_NEAR(c.hard, r.hard, 1e-12);
    }
    struct Draw {
        double r, depth;
        NightmareSpider::Variant variant;
    };
    // The draw is laid against insane first, then hard, and what is left is normal, with each
    // upper end excluded. At 2800 insane is 0 and hard 0.55, so 0.54 is hard and 0.55 normal. At
    // 3100 a straight rise of insane from 2800 to 3475 gives 0.45 * 300 / 675 = 0.2, so 0.19 is
    // insane and 0.2 already hard.
    const Draw draws[] = {
        {0.0, 1700, NightmareSpider::NORMAL},  {0.54, 2800, NightmareSpider::HARD},
        {0.55, 2800, NightmareSpider::NORMAL}, {0.44, 3475, NightmareSpider::INSANE},
        {0.46, 3475, NightmareSpider::HARD},   {0.999, 5000, NightmareSpider::HARD},
        {0.19, 3100, NightmareSpider::INSANE}, {0.2, 3100, NightmareSpider::HARD},
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE(testing::Message() << d.r << " at " << d.depth);
        EXPECT_EQ(WildSpawner::variant_of(d.r, d.depth), d.variant);
    }
}

TEST_F(WildSpawnerTest, TheDrawPicksTheGroupAndSpittersWaitForTheThirdLevel) {
    struct Row {
        double r;
        int64_t level;
        NightmareSpider::Breed breed;
    };
    // Below 0.35 the draw is a stalker at the levels tried. From 0.35 up to but not including 0.55
    // it is a spitter from level 3 on and a weaver before that, and from 0.55 it is a weaver. So
    // 0.5 gives a weaver at level 2 and a spitter at level 3.
    const Row rows[] = {
        {0.0, 1, NightmareSpider::STALKER}, {0.349, 1, NightmareSpider::STALKER},
        {0.35, 1, NightmareSpider::WEAVER}, {0.5, 2, NightmareSpider::WEAVER},
        {0.5, 3, NightmareSpider::SPITTER}, {0.549, 6, NightmareSpider::SPITTER},
        {0.55, 3, NightmareSpider::WEAVER}, {0.99, 3, NightmareSpider::WEAVER},
        {0.3, 5, NightmareSpider::STALKER},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.r << " at level " << r.level);
        EXPECT_EQ(WildSpawner::breed_of(r.r, r.level), r.breed);
    }
}

TEST_F(WildSpawnerTest, ASpotIsTestedAtTheEdgesOfEveryRule) {
    // The player far in the south-west, the fire at (40, -30).
    player->set_position(Vector2(-3000, 2000));
    // The rock stands far from the player, the fire and the inset's edges, so the two rows beside
    // it can fail through the rock alone.
    const Vector2 body(2500, -2000);
    auto* rock = new StaticBody2D();
    rock->set_collision_layer(1);
    auto* shape = new CollisionShape2D();
    shape->set_shape(std::make_shared<CircleShape2D>(10.0f));
    rock->add_child(shape);
    rock->set_position(body);
    entities->add_child(rock);
    // One step passes with the rock in the tree before the spots are tested, so the physics side
    // has had a step to take in the new body.
    tree.advance(TICK);
    const QuestLog::Clearing& glade = QuestLog::CLEARINGS[2];
    // The reach comes from the game's own radius and clearance, so the two glade rows stay 0.1 px
    // either side of the edge if those constants change.
    const float glade_reach = static_cast<float>(glade.radius + WildSpawner::SITE_CLEARANCE);
    struct Row {
        const char* what;
        Vector2 at;
        bool clear;
    };
    // Each pair of rows straddles one limit. The inset holds its left and top edges but not its
    // right and bottom ones. The rock's radius of 10 plus 28 px of room makes 38, so 37.9 from its
    // centre is refused and 38.1 is clear.
    const Row rows[] = {
        {"the inset's left edge", {-3876.0f, 0}, true},
        {"just left of it", {-3876.1f, 0}, false},
        {"the inset's right edge", {3876.0f, 0}, false},
        {"just left of the right edge", {3875.9f, 0}, true},
        {"the inset's top edge", {0, -2468.0f}, true},
        {"the inset's bottom edge", {0, 2468.0f}, false},
        {"999.9 from the fire", {40.0f, -30.0f - 999.9f}, false},
        {"1000.1 from the fire", {40.0f, -30.0f - 1000.1f}, true},
        {"759.9 from the player", {-3000.0f + 759.9f, 2000.0f}, false},
        {"760.1 from the player", {-3000.0f + 760.1f, 2000.0f}, true},
        {"just inside a glade's reach", glade.centre + Vector2(0, glade_reach - 0.1f), false},
        {"just outside a glade's reach", glade.centre + Vector2(0, glade_reach + 0.1f), true},
        {"a body just inside 28 px", body + Vector2(37.9f, 0), false},
        {"a body just outside 28 px", body + Vector2(38.1f, 0), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(spawner->spot_clear(r.at), r.clear);
    }
    // A fallen player keeps no spot clear of itself.
    fall(player, "bite");
    // 500 px is well inside the 760 px that a living player keeps free, so this spot is clear only
    // because the player has fallen.
    EXPECT_TRUE(spawner->spot_clear(Vector2(-3000.0f + 500.0f, 2000.0f)));
}

TEST_F(WildSpawnerTest, SpidersRiseSetUpAsWildOnesAwayFromPlayerAndFire) {
    const double first = until_one_rises(30.0);
    EXPECT_GE(first, WildSpawner::FIRST_DELAY - TICK);
    EXPECT_LE(first, WildSpawner::FIRST_DELAY + TICK);
    run(60.0);
    const std::vector<NightmareSpider*> wild = spawner->wilds();
    // At least five spiders are needed for the loop below to prove anything about the group as a
    // whole.
    ASSERT_GE(wild.size(), 5u);
    for (NightmareSpider* s : wild) {
        EXPECT_TRUE(s->roaming);
        EXPECT_EQ(s->wave, nullptr);
        EXPECT_EQ(s->strength_level, clock->nightmare_level());
        EXPECT_TRUE(s->is_in_group(Groups::NIGHTMARE_SPIDERS));
        // Measured from the destination, not from where the spider has walked to by now. The 16.5
        // px of slack leaves room for a pack member set a little off the pack's spot.
        EXPECT_GE(s->destination.distance_to(fire->get_global_position()),
                  WildSpawner::CAMP_CLEARANCE - 16.5);
    }
    // One attempt every 3 s after the first: the count grows by one group per attempt at most.
    EXPECT_LE(wild.size(), 3u * (1 + 60 / 3));
}

TEST_F(WildSpawnerTest, NothingRisesInTheNightmareUnderTheLockOrOnceTheRunIsLost) {
    // No wave of its own rises with this Nightmare: only the wild spiders are watched.
    wave->free();
    run(WildSpawner::FIRST_DELAY + 1.0);
    ASSERT_FALSE(spawner->wilds().empty());
    // Both counts are taken before the realm changes. Puffs already in the scene then cancel out,
    // and the difference has to equal the number of spiders that vanished.
    const int before = puffs();
    const size_t raised = spawner->wilds().size();
    realms->set_realm(DimensionManager::NIGHTMARE);
    // Every wild spider vanishes with a puff of smoke where it stood.
    EXPECT_TRUE(spawner->wilds().empty());
    EXPECT_EQ(puffs(), before + static_cast<int>(raised));
    run(30.0);
    EXPECT_TRUE(spawner->wilds().empty());
    realms->set_realm(DimensionManager::FOREST);
    ASSERT_EQ(realms->current_realm(), DimensionManager::FOREST);
    const double back = until_one_rises(20.0);
    EXPECT_GE(back, WildSpawner::AFTER_REALM_CHANGE - TICK);
    EXPECT_LE(back, WildSpawner::AFTER_REALM_CHANGE + TICK);

    struct Row {
        const char* what;
        bool locked, lost;
    };
    for (const Row& r : {Row{"the lock", true, false}, Row{"the lost run", false, true}}) {
        SCOPED_TRACE(r.what);
        realms->nightmare_locked = r.locked;
        clock->over = r.lost;
        // Spiders from the forest are still alive here, so the count is compared with itself
        // instead of with zero. Twenty seconds would cover several attempts at one every 3 s.
        const size_t count = spawner->wilds().size();
        run(20.0);
        EXPECT_EQ(spawner->wilds().size(), count);
        realms->nightmare_locked = false;
        clock->over = false;
    }
}

TEST_F(WildSpawnerTest, OnlyAStragglerLeftFarBehindVanishes) {
    until_one_rises(30.0);
    std::vector<NightmareSpider*> wild = spawner->wilds();
    ASSERT_GE(wild.size(), 1u);
    NightmareSpider* straggler = wild[0];
    // The reference turns false once the spider is freed. The raw pointer cannot tell, and must
    // not be used after that point.
    ObjectRef<NightmareSpider> straggler_ref(straggler);
    // Held still where it stands, far from the player.
    straggler->set_physics_process(false);
    // 2401 px counts as far behind, while the 2300 px used further down does not.
    straggler->set_global_position(player->get_global_position() + Vector2(-2401, 0));
    run(10.0);
    EXPECT_NEAR(spawner->left_behind_for(straggler), 10.0, 0.05);
    // A player coming near takes its time away.
    player->set_global_position(straggler->get_global_position() + Vector2(2300, 0));
    tree.advance(TICK);
    EXPECT_EQ(spawner->left_behind_for(straggler), 0.0);
    player->set_global_position(straggler->get_global_position() + Vector2(2401, 0));
    // The time near the player has set the count back to zero, so the full 15 s must pass again:
    // still there at 14.9 s, gone 0.2 s later.
    run(14.9);
    ASSERT_TRUE(straggler_ref);
    EXPECT_TRUE(straggler->is_in_group(Groups::MELEE_TARGETS));
    run(0.2);
    EXPECT_FALSE(straggler_ref);
    // A hunter is never left behind, however far it strays.
    std::vector<NightmareSpider*> rest = spawner->wilds();
    ASSERT_FALSE(rest.empty());
    NightmareSpider* hunter = rest[0];
    ObjectRef<NightmareSpider> hunter_ref(hunter);
    hunter->set_physics_process(false);
    hunter->hunter = true;
    hunter->set_global_position(player->get_global_position() + Vector2(0, -3000));
    run(20.0);
    EXPECT_TRUE(hunter_ref);
    EXPECT_EQ(spawner->left_behind_for(hunter), 0.0);
}

TEST_F(WildSpawnerTest, WithEveryPlayerDeadTheRoamersVanishAfterFifteenSeconds) {
    run(WildSpawner::FIRST_DELAY + 7.0);
    const std::vector<NightmareSpider*> wild = spawner->wilds();
    ASSERT_FALSE(wild.empty());
    std::vector<ObjectRef<NightmareSpider>> refs;
    // Standing still keeps them in place, and clearing `hunter` matters because a hunter is exempt
    // from being left behind and would outlive the 15 s.
    for (NightmareSpider* s : wild) {
        // Roaming, not hunting: they mill about where they rose.
        s->set_physics_process(false);
        s->hunter = false;
        refs.emplace_back(s);
    }
    fall(player, "bite");
    run(14.9);
    for (const auto& ref : refs) EXPECT_TRUE(ref);
    EXPECT_EQ(spawner->wilds().size(), wild.size()) << "none rises without a living player";
    run(0.2);
    for (const auto& ref : refs) EXPECT_FALSE(ref);
}

TEST_F(WildSpawnerTest, TheWinningDawnBanishesThemAndTheNextRiseTwentySecondsOn) {
    run(WildSpawner::FIRST_DELAY + 10.0);
    std::vector<ObjectRef<NightmareSpider>> refs;
    for (NightmareSpider* s : spawner->wilds()) refs.emplace_back(s);
    ASSERT_FALSE(refs.empty());
    clock->break_aubrel();
    // They leave the list and both groups at once, but the objects live on until the next tick
    // frees them. Nothing can target them in between.
    EXPECT_TRUE(spawner->wilds().empty());
    for (const auto& ref : refs) {
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->is_in_group(Groups::MELEE_TARGETS));
        EXPECT_FALSE(ref->is_in_group(Groups::NIGHTMARE_SPIDERS));
    }
    tree.advance(TICK);
    for (const auto& ref : refs) EXPECT_FALSE(ref);
    const double next = until_one_rises(30.0);
    // The tick spent above on freeing the old spiders already counts toward the delay, so the
    // lower bound gives way by two ticks instead of one.
    EXPECT_GE(next, WildSpawner::FIRST_DELAY - 2 * TICK);
    EXPECT_LE(next, WildSpawner::FIRST_DELAY + TICK);
}
