#include "game/building/trap.h"

#include <gtest/gtest.h>

#include "game/building/spike_trap.h"
#include "tests/game/building/creature_fixture.h"

namespace {

// Far from the player at the camp, so that no creature here hunts it.
const Vector2 SPOT(1500, 0);
const Vector2 OUTSIDE(1560, 0);

}  // namespace

class TrapTest : public CreatureFixture {
protected:
    Trap* trap() {
        auto* t = static_cast<Trap*>(stand(Blueprint::TRAP, SPOT));
        t->builder = ObjectRef<Node>(player);
        tick();
        return t;
    }
    SpikeTrap* spikes() {
        auto* t = static_cast<SpikeTrap*>(stand(Blueprint::SPIKES, SPOT));
        t->builder = ObjectRef<Node>(player);
        tick();
        return t;
    }
};

// One spring: shut at 0.05 s, the creature free at 1.6 s, re-opening from 3.97 s and armed at 4.19 s; the
// label counts the 3.8 s of the reset down.
TEST_F(TrapTest, ASpringWoundsAndHoldsThenTheTrapReArmsOnItsTimeline) {
    Trap* t = trap();
    EXPECT_EQ(t->label_text(), "USES 3/3  READY");
    EXPECT_TRUE(t->armed);
    NightmareSpider* s = creature(OUTSIDE);
    tick();
    const int health = s->health;
    move(s, SPOT);
    const int sprung = until([&] { return !t->armed; }, 3);
    ASSERT_LE(sprung, 2);
    EXPECT_EQ(t->uses_left, 2);
    EXPECT_EQ(s->health, health - 35);
    EXPECT_GT(s->get_snared(), 1.5);
    EXPECT_EQ(t->label_text(), "USES 2/3  3.8s");
    // Walked off while held: the trap stays shut and resetting.
    move(s, Vector2(1700, 0));

    const int armed_after = until([&] { return t->armed; }, 400);
    EXPECT_NEAR(armed_after * SceneTree::PHYSICS_STEP, 4.19, 0.05);
    EXPECT_EQ(t->uses_left, 2);
    EXPECT_EQ(t->label_text(), "USES 2/3  READY");
}

TEST_F(TrapTest, ACreatureEnteringWhileItResetsIsCaughtOnlyAtTheReArm) {
    Trap* t = trap();
    NightmareSpider* first = creature(OUTSIDE);
    NightmareSpider* second = creature(Vector2(1500, 80));
    tick();
    move(first, SPOT);
    until([&] { return !t->armed; }, 3);
    move(first, Vector2(1700, 0));

    tick(30);
    // In while it resets: nothing; still in at the re-arm: caught then.
    move(second, SPOT);

    tick(60);
    EXPECT_EQ(t->uses_left, 2);
    const int caught = until([&] { return t->uses_left == 1; }, 400);
    EXPECT_NEAR((caught + 31 + 60) * SceneTree::PHYSICS_STEP, 4.19, 0.1);
    EXPECT_FALSE(t->armed);
}

TEST_F(TrapTest, OfTwoCreaturesEnteringInOneTickOnlyTheFirstIsCaught) {
    Trap* t = trap();
    NightmareSpider* a = creature(OUTSIDE);
    NightmareSpider* b = creature(Vector2(1440, 0));
    tick();
    const int a_health = a->health, b_health = b->health;
    move(a, SPOT);
    move(b, SPOT + Vector2(0, 2));
    until([&] { return !t->armed; }, 3);
    tick();
    EXPECT_EQ(t->uses_left, 2);
    EXPECT_EQ((a_health - a->health) + (b_health - b->health), 35);
}

TEST_F(TrapTest, TheThirdSpringWearsItOutAfterTheHold) {
    Trap* t = trap();
    ObjectRef<Trap> ref(t);
    t->uses_left = 1;
    NightmareSpider* s = creature(OUTSIDE);
    tick();
    move(s, SPOT);
    until([&] { return !t->armed; }, 3);
    EXPECT_EQ(t->uses_left, 0);
    const int gone = until([&] { return ref.get() == nullptr; }, 300);
    EXPECT_NEAR(gone * SceneTree::PHYSICS_STEP, 1.77, 0.05);
    EXPECT_EQ(texts("Trap worn out").size(), 1u);
}

TEST_F(TrapTest, APauseStopsTheTimelineAndADismantledTrapRunsNoFurther) {
    Trap* t = trap();
    NightmareSpider* s = creature(OUTSIDE);
    tick();
    move(s, SPOT);
    until([&] { return !t->armed; }, 3);
    tree.set_pause(true);
    for (int i = 0; i < 600; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_FALSE(t->armed) << "ten paused seconds are not a reset";
    tree.set_pause(false);
    tick(30);
    // Taken down while shut: nothing of its timeline runs on.
    ObjectRef<Trap> ref(t);
    t->dismantle();
    tick();
    EXPECT_EQ(ref.get(), nullptr);
    recorded->mirrored.clear();
    tick(300);
    EXPECT_TRUE(texts("Trap worn out").empty());
}

TEST_F(TrapTest, AKillCountsForTheBuilderAndTheDeadAreIgnored) {
    Trap* t = trap();
    NightmareSpider* weak = creature(OUTSIDE, 30);
    tick();
    move(weak, SPOT);
    until([&] { return !t->armed; }, 3);
    EXPECT_TRUE(weak->dead);
    EXPECT_EQ(player->kills, 1);

    // A builder who has left credits nobody.
    Trap* other = static_cast<Trap*>(stand(Blueprint::TRAP, Vector2(1500, 300)));
    Player* gone = player_at(Vector2(-500, 0));
    other->builder = ObjectRef<Node>(gone);
    gone->free();
    NightmareSpider* another = creature(Vector2(1560, 300), 30);
    tick();
    move(another, Vector2(1500, 300));
    until([&] { return !other->armed; }, 3);
    EXPECT_TRUE(another->dead);
    EXPECT_EQ(player->kills, 1);

    // A dead creature in the trigger is left alone.
    Trap* third = static_cast<Trap*>(stand(Blueprint::TRAP, Vector2(1500, -300)));
    tick();
    move(weak, Vector2(1500, -300));
    tick(5);
    EXPECT_TRUE(third->armed);
}

// Caltrops stab every creature on them on its own clock: at 0, 0.7 and 1.4 s in two seconds.
TEST_F(TrapTest, CaltropsStabEachCreatureOnItsOwnClockAndWearByUses) {
    SpikeTrap* t = spikes();
    EXPECT_EQ(t->label_text(), "DURABILITY 12/12");
    NightmareSpider* a = creature(OUTSIDE);
    NightmareSpider* b = creature(Vector2(1440, 0));
    tick();
    const int a_health = a->health;
    move(a, SPOT);
    tick(2);
    EXPECT_EQ(a->health, a_health - 12);
    EXPECT_EQ(t->uses_left, 11);
    // The second steps in later: its own first stab, at once.
    tick(20);
    move(b, SPOT + Vector2(4, 0));
    tick(2);
    EXPECT_EQ(t->uses_left, 10);
    tick(100);
    // Two seconds for the first: three stabs; the second, in for 1.7 s, three too.
    EXPECT_EQ(a->health, a_health - 36);
    EXPECT_EQ(t->uses_left, 6);
    EXPECT_EQ(t->label_text(), "DURABILITY 6/12");
    // Tinted by the uses left: half worn.
    const Color tint = t->get_modulate();
    EXPECT_NEAR(tint.r, 1.0 - 0.5 * (1.0 - Structure::WORN.r), 1e-5);
    EXPECT_GT(t->cooldown_of(a), 0.0);
}

TEST_F(TrapTest, TheTwelfthStabBluntsTheCaltropsInItsOwnTick) {
    SpikeTrap* t = spikes();
    ObjectRef<SpikeTrap> ref(t);
    t->uses_left = 2;
    NightmareSpider* a = creature(OUTSIDE);
    NightmareSpider* b = creature(Vector2(1440, 0));
    NightmareSpider* c = creature(Vector2(1500, 60));
    tick();
    const int total = a->health + b->health + c->health;
    for (NightmareSpider* s : {a, b, c}) move(s, SPOT);
    // Blunted and gone within the one advance that ran the stab.
    const int ticks = until([&] { return ref.get() == nullptr; }, 3);
    EXPECT_LE(ticks, 2);
    EXPECT_EQ(total - (a->health + b->health + c->health), 24) << "no thirteenth stab";
    EXPECT_EQ(texts("Spikes blunted").size(), 1u);
    tick(60);
    EXPECT_EQ(total - (a->health + b->health + c->health), 24);
}

// On a co-op client, the copies only show: no trigger, no spring, no stab.
TEST_F(TrapTest, OnAClientNeitherSpringsNorStabs) {
    become_client();
    Trap* t = trap();
    auto* s = static_cast<SpikeTrap*>(stand(Blueprint::SPIKES, Vector2(1500, 300)));
    tick();
    EXPECT_EQ(t->get_trigger(), nullptr);
    EXPECT_EQ(s->get_trigger(), nullptr);
    NightmareSpider* a = creature(OUTSIDE);
    NightmareSpider* b = creature(Vector2(1560, 300));
    tick();
    const int a_health = a->health, b_health = b->health;
    move(a, SPOT);
    move(b, Vector2(1500, 300));
    tick(60);
    EXPECT_TRUE(t->armed);
    EXPECT_EQ(t->uses_left, 3);
    EXPECT_EQ(s->uses_left, 12);
    EXPECT_EQ(a->health, a_health);
    EXPECT_EQ(b->health, b_health);
}
