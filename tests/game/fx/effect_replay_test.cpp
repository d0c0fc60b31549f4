/*
 * Replays effects through EffectReplay::replay and judges them by the returned flag and by the
 * nodes that appear under `entities`. The first test takes its kinds and argument lists from real
 * CombatFx calls, caught by a RecordingSession; the others write the lists by hand: malformed,
 * well formed, out of scale, or given no host. A list can be accepted and still show nothing, so
 * the flag and the node count are checked apart.
 */
#include "game/fx/effect_replay.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/fx/combat_fx.h"
#include "game/fx/ground_blobs.h"
#include "game/fx/pulse_ring.h"
#include "tests/game/fx/fx_fixture.h"

namespace {

// Kept as doubles for the scalar arguments; the rows that need one inside a vector, rect or colour
// cast it to float, which keeps NaN and infinity as they are.
constexpr double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
constexpr double ENDLESS = std::numeric_limits<double>::infinity();

class EffectReplayTest : public FxTest {
protected:
    // Counts the direct children that are not waiting to be deleted. A node stays in the child
    // list after queue_free until the tree advances, so a plain child count could include effects
    // that are already finished.
    int live_children() const {
        int n = 0;
        for (Node* child : entities->get_children()) n += child->is_queued_for_deletion() ? 0 : 1;
        return n;
    }
};

}  // namespace

TEST_F(EffectReplayTest, WhatTheHostHandsOverIsPlayedAgainTheSameWay) {
    // The host side: every effect recorded as the co-op layer would receive it.
    RecordingSession* session = record_session();
    // The motes are sent with their target's net_id in place of the node, so this player must
    // carry the id before the effects are recorded and must still stand there when they are
    // replayed.
    auto* player = new Node2D();
    player->set_meta("net_id", "Peer2");
    entities->add_child(player);
    CombatFx::wood_chips(entities, {1, 2}, 14, {1, 0});
    CombatFx::leaves(entities, {1, 2}, Rect2(0, -9, 4, 4), Color(0, 1, 0), 5);
    CombatFx::ichor(entities, {3, 4}, 18, {0, 1});
    CombatFx::sparks(entities, {3, 4}, 9, {0, 1});
    CombatFx::smoke(entities, {5, 6});
    CombatFx::pulse(entities, {7, 8}, 40, Color(1, 0, 0));
    CombatFx::float_text(entities, {7, 8}, "9", Color(1, 0, 0), 13, 22);
    CombatFx::stain(entities, {7, 8}, {0, 0});
    CombatFx::blood(entities, {7, 8}, 20, {0, -1});
    CombatFx::blood_pool(entities, {7, 8});
    CombatFx::experience_motes(entities, {9, 9}, player, 3, nullptr);
    // A copy, because the session's own list is cleared before the replay and then filled again by
    // it.
    std::vector<RecordingSession::Mirrored> sent = session->mirrored;
    // Eleven effect calls, one hand-over each. An effect that mirrored itself twice, or not at
    // all, would make the comparisons below meaningless, so the test stops here.
    ASSERT_EQ(sent.size(), 11u);
    // The player is included in this count and in the later one, as it is never removed, so the
    // two can be compared directly.
    const int shown_on_host = live_children();

    // The client side: the same kinds and lists replayed on a fresh world with the same player.
    for (Node* child : entities->get_children())
        if (child != player) child->queue_free();
    // One frame carries out the queued deletions, so the replayed effects begin beside the player
    // alone.
    tree.advance(FRAME);
    // Emptied so that the size checked at the end counts only what the replays hand over.
    session->mirrored.clear();
    for (const RecordingSession::Mirrored& m : sent) {
        SCOPED_TRACE(m.kind.str());
        EXPECT_TRUE(EffectReplay::replay(m.kind, entities, m.args));
    }
    EXPECT_EQ(live_children(), shown_on_host);
    // Here the session records every hand-over, so replays would show up if they were sent back; the real
    // session hands over nothing on a client, which is what keeps replays from echoing.
    EXPECT_EQ(session->mirrored.size(), sent.size());
}

TEST_F(EffectReplayTest, MalformedArgumentListsFromAPeerAreRefusedAndMakeNothing) {
    const Vector2 p(1, 2);
    const Color c(1, 0, 0);
    struct Case {
        const char* why;
        const char* kind;
        Array args;
    };
    // Rows spoil one thing at a time: the kind, the length of the list, the type of an argument,
    // or its range. Whole numbers are strict, so a motes count of 3.0 is refused here although 3
    // and 5000 are accepted in later tests.
    const Case cases[] = {
        {"unknown kind", "explode", Array{p}},
        {"sword of light with no point", "verdict", Array{}},
        {"sword of light with two points", "verdict", Array{p, p}},
        {"sword of light on a point not finite", "verdict",
         Array{Vector2(0, static_cast<float>(NOT_A_NUMBER))}},
        {"sword of light on a number", "verdict", Array{1.0}},
        {"too few", "sparks", Array{p, 9.0}},
        {"too many", "sparks", Array{p, 9.0, p, 1}},
        {"none at all", "pulse", Array{}},
        {"point that is a number", "sparks", Array{1.0, 9.0, p}},
        {"point not finite", "sparks", Array{Vector2(static_cast<float>(ENDLESS), 0), 9.0, p}},
        {"lift not a number", "sparks", Array{p, NOT_A_NUMBER, p}},
        {"lift as text", "sparks", Array{p, "9", p}},
        {"count as a real", "wood_chips", Array{p, 1.0, p, 12.0}},
        {"count as text", "ichor", Array{p, 1.0, p, "14", 1.0}},
        {"force endless", "blood", Array{p, 1.0, p, 24, ENDLESS}},
        {"area that is a point", "dust", Array{p, p, 12, c}},
        {"area not finite", "dust", Array{p, Rect2(0, 0, static_cast<float>(NOT_A_NUMBER), 1), 12, c}},
        {"tint not finite", "leaves",
         Array{p, Rect2(0, 0, 4, 4), Color(1, static_cast<float>(ENDLESS), 0), 5}},
        {"tint that is a point", "pulse", Array{p, 40.0, p}},
        {"text that is a number", "float_text", Array{p, 9, c, 15, 30.0}},
        {"size as a real", "float_text", Array{p, "9", c, 15.5, 30.0}},
        {"rise not a number", "float_text", Array{p, "9", c, 15, NOT_A_NUMBER}},
        {"stain size not finite", "stain", Array{p, p, ENDLESS}},
        {"pool size as text", "blood_pool", Array{p, "big"}},
        {"motes target as a number", "motes", Array{p, 2, 3}},
        {"motes count as a real", "motes", Array{p, "Peer2", 3.0}},
        {"unknown cue", "sfx", Array{StringName("kaboom"), p, 0.0, 1.0, 0.05}},
        {"cue that is a number", "sfx", Array{3, p, 0.0, 1.0, 0.05}},
        {"pitch of zero", "sfx", Array{StringName("chop"), p, 0.0, 0.0, 0.05}},
        {"pitch below zero", "sfx", Array{StringName("chop"), p, 0.0, -1.0, 0.05}},
        {"jitter of one", "sfx", Array{StringName("chop"), p, 0.0, 1.0, 1.0}},
        {"jitter above one", "sfx", Array{StringName("chop"), p, 0.0, 1.0, 3.0}},
        {"jitter below zero", "sfx", Array{StringName("chop"), p, 0.0, 1.0, -0.5}},
        {"volume not a number", "sfx", Array{StringName("chop"), p, NOT_A_NUMBER, 1.0, 0.05}},
        {"sound with a list short of its jitter", "sfx", Array{StringName("chop"), p, 0.0, 1.0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        EXPECT_FALSE(EffectReplay::replay(StringName(k.kind), entities, k.args));
        // `entities` starts empty and no row may add to it, so the count must still be zero after
        // each refusal, which also rules out an effect half built before the bad argument was
        // reached.
        EXPECT_EQ(entities->get_child_count(), 0);
    }
}

TEST_F(EffectReplayTest, WellFormedListsPlayWhatTheyName) {
    const Vector2 p(1, 2);
    struct Case {
        const char* kind;
        Array args;
        // Class name that the one new child must answer to in is_class.
        const char* makes;
    };
    const Case cases[] = {
        // Whole numbers are good reals too.
        {"sparks", Array{p, 9, p}, "CPUParticles2D"},
        {"pulse", Array{p, 40, Color(1, 0, 0)}, "PulseRing"},
        {"float_text", Array{p, StringName("9"), Color(1, 0, 0), 13, 22}, "Label"},
        {"stain", Array{p, Vector2(), 1}, "GroundBlobs"},
        {"blood_pool", Array{p, 1.5}, "GroundBlobs"},
        {"verdict", Array{p}, "VerdictFx"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        EXPECT_TRUE(EffectReplay::replay(StringName(k.kind), entities, k.args));
        // Stops the test when nothing was made, since the next lines read child 0.
        ASSERT_EQ(entities->get_child_count(), 1);
        EXPECT_TRUE(entities->get_child(0)->is_class(k.makes));
        // Clears the stage for the next row; without the frame that follows, the old effect would
        // still be counted and the next row would find two children.
        entities->get_child(0)->queue_free();
        tree.advance(FRAME);
    }
    // A cue the kit knows is accepted, though a headless run plays nothing.
    EXPECT_TRUE(
        EffectReplay::replay(StringName("sfx"), entities, Array{StringName("chop"), p, -4.0, 0.9, 0.05}));
    // A cue may come as plain text as well as an interned name. A jitter of 0.0 is accepted while
    // the table of refusals has 1.0 and -0.5, so zero belongs to the range and one does not.
    EXPECT_TRUE(EffectReplay::replay(StringName("sfx"), entities, Array{"page", p, 0.0, 1.0, 0.0}));
    EXPECT_EQ(entities->get_child_count(), 0);
}

TEST_F(EffectReplayTest, CountsAndSizesAreClampedToWhatAnEffectCanShow) {
    const Vector2 p(0, 0);
    // Too large or too small a number is no reason to refuse a list: all three replays must answer
    // true, and the limits show only in what is built.
    ASSERT_TRUE(EffectReplay::replay(StringName("blood"), entities, Array{p, 1.0, p, 1000000, 1.0}));
    ASSERT_TRUE(EffectReplay::replay(StringName("dust"), entities,
                                     Array{p, Rect2(-4, -4, 8, 8), -5, Color(1, 1, 1)}));
    ASSERT_TRUE(
        EffectReplay::replay(StringName("float_text"), entities, Array{p, "x", Color(1, 1, 1), 100000, 9.0}));
    std::vector<CPUParticles2D*> bursts = all<CPUParticles2D>();
    // A count below one makes no burst at all.
    ASSERT_EQ(bursts.size(), 1u);
    // A request for 1000000 particles is cut to the limit, so a peer's number cannot set the size
    // of the burst.
    EXPECT_EQ(bursts[0]->get_amount(), EffectReplay::MAX_PARTICLES);
    Label* label = all<Label>().at(0);
    // The font size is read through the label's height, which is the size plus 8, so the requested
    // 100000 must have been cut to MAX_TEXT_SIZE first.
    EXPECT_NEAR(label->get_size().y, static_cast<float>(EffectReplay::MAX_TEXT_SIZE + 8), 1e-3f);

    auto* player = new Node2D();
    player->set_meta("net_id", "Peer3");
    entities->add_child(player);
    ASSERT_TRUE(EffectReplay::replay(StringName("motes"), entities, Array{p, "Peer3", 5000}));
    // Motes are sprites placed directly under `entities`; the player is a plain Node2D and does
    // not add to the count.
    EXPECT_EQ(all<Sprite2D>().size(), static_cast<size_t>(EffectReplay::MAX_MOTES));
}

TEST_F(EffectReplayTest, MotesForATargetNotTrackedHereShowNothing) {
    // The list itself is well formed, so the answer is true even though no node carries the id
    // "Peer9"; false is kept for bad input.
    EXPECT_TRUE(EffectReplay::replay(StringName("motes"), entities, Array{Vector2(), "Peer9", 3}));
    EXPECT_EQ(entities->get_child_count(), 0);
}

TEST_F(EffectReplayTest, NothingIsPlayedWithoutAHost) {
    // The kind and list are of the accepted form, which leaves the null host as the reason for the
    // refusal.
    EXPECT_FALSE(EffectReplay::replay(StringName("sparks"), nullptr, Array{Vector2(), 9.0, Vector2(1, 0)}));
}
