/*
 * Strikes a quest barricade and reads back what follows: the word each strike returns, the hit
 * count, the web that shows it, the sounds and the final break. The first test checks the mapping
 * from hits to web shape, the second follows one barricade from whole to freed, and the third
 * covers the lock and hit counts written from outside. Frames are advanced by hand because the
 * tree finishes the break after the last strike has returned.
 */
#include "game/quests/barricade.h"

#include <gtest/gtest.h>

#include "game/quests/barricade_webs.h"
#include "tests/game/actors/player_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

class BarricadeTest : public PlayerFixture {
protected:
    // The lock is set before the node enters the tree, so whatever runs on entry already sees it.
    Barricade* barricade(bool locked = false) {
        auto* b = new Barricade();
        b->locked = locked;
        tree.get_root()->add_child(b);
        return b;
    }
};

}  // namespace

TEST_F(BarricadeTest, TheWebThinsWithEachHitAndOnlyTheWholeWebClosesItsRings) {
    struct Row {
        int64_t hits;
        int spokes;
        int rings;
        bool closed;
    };
    const Row rows[] = {{0, 11, 4, true}, {1, 10, 4, false}, {2, 9, 3, false},
                        {3, 8, 2, false}, {4, 7, 2, false},  {5, 6, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hits);
        const Barricade::Shape shape = Barricade::shape_for(row.hits);
        EXPECT_EQ(shape.spokes, row.spokes);
        EXPECT_EQ(shape.rings, row.rings);
        EXPECT_EQ(shape.closed, row.closed);
    }
}

TEST_F(BarricadeTest, FiveStrikesOfAnyDamageAreWoodAndTheSixthFellsItAtTheEndOfTheFrame) {
    RecordingSession* session = record_session();
    Barricade* b = barricade();
    // This handle turns false once the barricade is freed, when the raw pointer could no longer be
    // read.
    ObjectRef<Barricade> ref(b);
    SignalRecorder signals;
    signals.watch(b->broken, "broken");
    EXPECT_TRUE(b->is_in_group("melee_targets"));
    EXPECT_EQ(b->get_collision_layer(), 1u);
    EXPECT_EQ(b->get_collision_mask(), 2u);
    EXPECT_EQ(b->aim_box(), Rect2(-50, -96, 100, 136));
    // Damage does not matter: 500 and 0 each count as one hit, so five strikes give five hits.
    const int64_t damages[] = {1, 500, 0, 12, 3};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b->receive_strike(damages[i], nullptr, Vector2(1, 0)), StringName("wood"));
        EXPECT_EQ(b->get_hits(), i + 1);
        EXPECT_EQ(b->get_webs()->hits, i + 1);
    }
    EXPECT_GT(b->get_shake_remaining(), 0.0);
    tree.advance(1.0 / 60.0);
    EXPECT_TRUE(ref);
    EXPECT_EQ(b->receive_strike(1, nullptr, Vector2(1, 0)), StringName("fell"));
    // Out of the targets at once, still standing until the frame ends.
    EXPECT_FALSE(b->is_in_group("melee_targets"));
    EXPECT_TRUE(ref);
    EXPECT_EQ(signals.count("broken"), 0u);
    // A seventh strike on the falling barricade gets an empty name and, by the count of six below,
    // no sound.
    EXPECT_EQ(b->receive_strike(1, nullptr, Vector2(1, 0)), StringName());
    tree.advance(1.0 / 60.0);
    EXPECT_EQ(signals.count("broken"), 1u);
    tree.advance(1.0 / 60.0);
    EXPECT_FALSE(ref);
    int struck = 0, gave_way = 0;
    for (const auto& m : session->mirrored) {
        if (m.kind != StringName("sfx")) continue;
        if (m.args[0] == Variant(StringName("foliage"))) ++struck;
        if (m.args[0] == Variant(StringName("splinter"))) ++gave_way;
    }
    EXPECT_EQ(struck, 6);
    EXPECT_EQ(gave_way, 1);
}

TEST_F(BarricadeTest, ALockedBarricadeIgnoresStrikesAndReplicatedHitsAreHeldToTheWeb) {
    Barricade* b = barricade(true);
    EXPECT_EQ(b->receive_strike(10, nullptr, Vector2(1, 0)), StringName());
    EXPECT_EQ(b->get_hits(), 0);
    EXPECT_TRUE(b->set("hits", Variant(int64_t{40})));
    // Writes are clamped at both ends: 40 becomes HITS and -3 becomes 0.
    EXPECT_EQ(b->get_hits(), Barricade::HITS);
    b->set("hits", Variant(int64_t{-3}));
    EXPECT_EQ(b->get_hits(), 0);
    EXPECT_EQ(b->get_webs()->hits, 0);
    b->set("locked", Variant(false));
    EXPECT_EQ(b->receive_strike(1, nullptr, Vector2(1, 0)), StringName("wood"));
}
