/*
 * Puts the quest's followers on a real tree with players and sometimes a camp, then advances ticks
 * and checks where they end up. The tests cover the walk to a leader or to the spot by the fire,
 * the choice of a new leader when the old one is freed or dies, and the groups and state numbers
 * that other code reaches them by. A follower reacts to its leader only during a tick, so each
 * change to a player is followed by one before anything is checked.
 */
#include "game/quests/follower.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/node2d.h"
#include "game/actors/player_animation.h"
#include "tests/game/quests/follower_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

using FollowerTest = FollowerFixture;

}  // namespace

TEST_F(FollowerTest, WalksToItsLeaderOrItsSpotAndBrakesWithoutOvershooting) {
    // The rest point follows from the distance kept: with the leader at x 300 the dog stops at 300
    // - 56 = 244. A leader 50 px away is already inside that distance, so the dog must not move at
    // all.
    struct Row {
        const char* name;
        Vector2 start;
        Vector2 leader;
        bool camp;
        Follower::State state;
        Vector2 rest;
        double within;
    };
    // A camp at the origin when there is one; the dog keeps 56 px from a leader and stops within 4 px of
    // its spot by the fire.
    const Row rows[] = {
        {"a still leader", {0, 0}, {300, 0}, false, Follower::FOLLOWING, {244, 0}, 0.01},
        {"a leader already near", {0, 0}, {50, 0}, false, Follower::FOLLOWING, {0, 0}, 0.0},
        {"home on the way, the leader farther out",
         {-500, 0},
         {240, 0},
         true,
         Follower::HOME,
         {-70, 46},
         4.0},
        {"home beside a leader by the fire", {0, 400}, {0, 100}, true, Follower::HOME, {-70, 46}, 4.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Player* leader = spawn(row.leader);
        Node2D* camp = row.camp ? camp_at(Vector2()) : nullptr;
        StrayDog* dog = dog_at(row.start, camp);
        SignalRecorder signals;
        signals.watch(dog->arrived_home, "arrived_home");
        tick();
        dog->follow(leader);
        double closest = dog->get_global_position().distance_to(leader->get_global_position());
        // The gap before the first step, needed below for a leader that starts closer than the dog
        // would ever walk.
        const double start = closest;
        // A dog home stays on its spot for at least 2.5 s before it starts to wander; look before that.
        int home_ticks = 0;
        // Only ticks spent at home count towards 140, so a long walk does not use up the time at
        // rest. The cap of 600 ends the rows where the dog never goes home.
        for (int i = 0; i < 600 && home_ticks < 140; ++i) {
            home_ticks += dog->get_state() == Follower::HOME;
            const Vector2 before = dog->get_global_position();
            const Follower::State was = dog->get_state();
            tick();
            closest = std::min(closest,
                               double(dog->get_global_position().distance_to(leader->get_global_position())));
            // The tick that turns it home still steps toward the leader.
            if (was == Follower::FOLLOWING && dog->get_state() == Follower::HOME) {
                // Measured from the position before the tick: a positive dot product means the
                // step went towards the leader and not straight to the spot by the fire.
                const Vector2 toward = leader->get_global_position() - before;
                EXPECT_GT((dog->get_global_position() - before).dot(toward), 0.0f);
            }
            EXPECT_LE(dog->velocity.length(), Follower::SPEED + 1e-3);
        }
        EXPECT_EQ(dog->get_state(), row.state);
        EXPECT_LE(dog->get_global_position().distance_to(row.rest), row.within + 1e-3);
        EXPECT_EQ(signals.count("arrived_home"), row.state == Follower::HOME ? 1u : 0u);
        // The bound is the smaller of the two distances: 56 for the leader 300 px away, but 50 for
        // the one that starts at 50.
        if (row.state == Follower::FOLLOWING) {
            EXPECT_GE(closest, std::min(start, Follower::KEEP) - 1e-3);
        }
        // At rest: no velocity, and the figure stands.
        EXPECT_EQ(dog->velocity, Vector2());
        ASSERT_TRUE(dog->animation);
        EXPECT_FALSE(dog->animation->is_walking());
        // Each row clears its own actors, so the next one starts without an old leader or camp on
        // the tree.
        dog->free();
        leader->free();
        if (camp) camp->free();
    }
}

TEST_F(FollowerTest, AFreedOrFallenLeaderInCoOpGivesWayToTheNearestLivingPlayerOnTheNextTick) {
    host_a_run();
    Player* first = spawn(Vector2(300, 0), 1);
    Player* near = spawn(Vector2(-200, 0), 2);
    // From the dog near the origin the second player is about 200 px away and this one 900, so the
    // order of succession is fixed.
    Player* far = spawn(Vector2(0, 900), 3);
    StrayDog* dog = dog_at(Vector2());
    tick();
    dog->follow(first);
    tick();
    first->free();
    tick();
    EXPECT_EQ(dog->leader.get(), near);
    // This player is dead but not freed, so a check that the leader still exists would not be
    // enough to drop it.
    near->_die(Vector2(1, 0));
    tick();
    EXPECT_EQ(dog->leader.get(), far);
    // With nobody left alive it stands where it is.
    far->_die(Vector2(1, 0));
    tick();
    const Vector2 stood = dog->get_global_position();
    seconds(1.0);
    EXPECT_EQ(dog->get_global_position(), stood);
    EXPECT_EQ(dog->get_state(), Follower::FOLLOWING);
}

TEST_F(FollowerTest, InSoloAFreedLeaderLeavesItStanding) {
    Player* leader = spawn(Vector2(300, 0));
    StrayDog* dog = dog_at(Vector2());
    tick();
    dog->follow(leader);
    seconds(0.2);
    leader->free();
    tick();
    const Vector2 stood = dog->get_global_position();
    seconds(0.5);
    EXPECT_EQ(dog->get_global_position(), stood);
}

TEST_F(FollowerTest, JoinsTheFocusAndRevealGroupsAndKeepsItsStateNumbers) {
    StrayDog* dog = dog_at(Vector2());
    Alchemist* alchemist = alchemist_at(Vector2(100, 0));
    // The casts give both pointers one type, which the braced list needs. The state is then read
    // and written by property name, as a number.
    for (Follower* f : {static_cast<Follower*>(dog), static_cast<Follower*>(alchemist)}) {
        EXPECT_TRUE(f->is_in_group("interactables"));
        EXPECT_TRUE(f->is_in_group("reveal_behind_props"));
        EXPECT_EQ(f->get("state"), Variant(int64_t{0}));
        EXPECT_TRUE(f->set("state", Variant(int64_t{2})));
        EXPECT_EQ(f->get_state(), Follower::HOME);
        // A number that is no state is dropped.
        f->set("state", Variant(int64_t{7}));
        EXPECT_EQ(f->get_state(), Follower::HOME);
    }
    EXPECT_EQ(dog->get("guards_cleared"), Variant(false));
}
