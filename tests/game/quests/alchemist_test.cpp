/*
 * Follows the alchemist through facing, her journey home, fidgeting, speech and noticing players.
 * Most tests place her in a running tree, advance time and read back her state, view, action and
 * position. Her home spot is an offset from the camp fire, and she can be consulted only once her
 * state is HOME. One test runs her outside the tree, where the journey has no delay, and then as a
 * client, where it does not finish by itself.
 */
#include "game/quests/alchemist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene/animated_sprite2d.h"
#include "game/ui/npc_speech.h"
#include "tests/game/quests/follower_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

// Adds a way to record her actions over time, which the fidget test needs because the moments of
// change are not known beforehand.
class AlchemistTest : public FollowerFixture {
protected:
    // began is in seconds since the watch started, exact to one frame.
    struct Spell {
        StringName action;
        double began;
    };
    // What she did over `span` seconds of frames: each action as it began.
    std::vector<Spell> watch(Alchemist* alchemist, double span) {
        // The first entry is the action already under way at time zero, so callers look for
        // changes from index 1 on.
        std::vector<Spell> spells{{alchemist->get_action(), 0.0}};
        const double frame = 1.0 / 60.0;
        for (double t = frame; t < span; t += frame) {
            const StringName before = alchemist->get_action();
            tree.advance(frame);
            // Only a change of name counts, so an action that repeats itself adds no entry.
            if (alchemist->get_action() != before) spells.push_back({alchemist->get_action(), t});
        }
        return spells;
    }
};

}  // namespace

TEST_F(AlchemistTest, FacesAsACompassDoesAndKeepsTheFrameOfWhatSheDoes) {
    struct Row {
        Vector2 toward;
        int view;
    };
    // Views count in steps of 45 degrees from east, and y points down, so (0, 1) is south and
    // gives 2. The last rows lie off the axes: (1, -0.3) is about 17 degrees from east and rounds
    // to 0, while (-1, -0.0001) sits just past the half turn, where the angle changes sign, and
    // must still give 4.
    const Row rows[] = {{{1, 0}, 0},     {{1, 1}, 1},         {{0, 1}, 2},    {{-1, 1}, 3},
                        {{-1, 0}, 4},    {{-1, -1}, 5},       {{0, -1}, 6},   {{1, -1}, 7},
                        {{1, -0.3f}, 0}, {{-1, -0.0001f}, 4}, {{0.3f, -1}, 6}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        EXPECT_EQ(Alchemist::view_of(row.toward), row.view);
    }
    Alchemist* alchemist = alchemist_at(Vector2(10, 10));
    EXPECT_EQ(alchemist->get_view(), StringName("south"));
    alchemist->play_action(StringName("potion_swirl"));
    alchemist->get_sprite()->set_frame(3);
    // The target is only about 0.7 units away, too near to give a direction, so she keeps her view
    // instead of turning southeast.
    alchemist->face(Vector2(10.5f, 10.5f));
    EXPECT_EQ(alchemist->get_view(), StringName("south"));
    alchemist->face(Vector2(200, 10));
    EXPECT_EQ(alchemist->get_view(), StringName("east"));
    EXPECT_EQ(alchemist->get_sprite()->get_animation(), StringName("potion_swirl_east"));
    // Turning swaps to the same action's animation for the new side; restarting at frame 0 would
    // make the motion jump.
    EXPECT_EQ(alchemist->get_sprite()->get_frame(), 3);
    // Her body is drawn 72 px tall with its pivot on her feet.
    const auto frame =
        alchemist->get_sprite()->get_sprite_frames()->get_frame_texture(StringName("idle_east"), 0);
    ASSERT_TRUE(frame);
    // The scale comes from the body height stored with the frame, not from the texture's size: a
    // body of 144 px would be scaled by 0.5.
    EXPECT_NEAR(alchemist->get_sprite()->get_scale().y * frame->get_meta("body_height").to_float(),
                Alchemist::HEIGHT, 1e-3);
}

TEST_F(AlchemistTest, CanBeTalkedToOnlyAtHomeAndArrivesThereOnlyAfterHerJourney) {
    RecordingSession* session = record_session();
    Node2D* camp = camp_at(Vector2(40, -20));
    Alchemist* alchemist = alchemist_at(Vector2(1900, 700), camp);
    Player* rescuer = spawn(Vector2(1850, 700));
    SignalRecorder signals;
    signals.watch(alchemist->arrived_home, "arrived_home");
    signals.watch(alchemist->consulted, "consulted");
    tick();
    EXPECT_EQ(alchemist->interact_text(), "Talk to the Alchemist");
    // The prompt text exists everywhere, but can_interact is what decides, and it stays false
    // until she is home.
    EXPECT_FALSE(alchemist->can_interact());
    alchemist->follow(rescuer);
    EXPECT_EQ(alchemist->get_state(), Follower::FOLLOWING);
    EXPECT_EQ(alchemist->get_action(), StringName("potion_swirl"));
    // She stays put for the first 1.5 s while the potion action plays; the move comes at once,
    // somewhere before 1.7 s.
    seconds(1.5);
    EXPECT_FALSE(alchemist->can_interact());
    EXPECT_EQ(alchemist->get_global_position(), Vector2(1900, 700));
    seconds(0.2);
    EXPECT_EQ(alchemist->get_state(), Follower::HOME);
    // The camp at (40, -20) plus the home offset (96, 52) gives (136, 32).
    EXPECT_EQ(alchemist->get_global_position(), Vector2(136, 32));
    EXPECT_EQ(signals.count("arrived_home"), 1u);
    EXPECT_EQ(alchemist->get_action(), StringName("excited_discovery"));
    // A puff of dark smoke where she stood and one at her spot.
    std::vector<Vector2> puffs;
    // Effects are read from the recording session, in the order they were sent, so the puff at the
    // old place must come before the one at home.
    for (const auto& m : session->mirrored)
        if (m.kind == StringName("dust")) puffs.push_back(m.position);
    EXPECT_EQ(puffs, (std::vector<Vector2>{Vector2(1900, 700), Vector2(136, 32)}));
    // Home is final: the fire moving takes her along, a second journey changes nothing.
    camp->set_position(Vector2(0, 0));
    tick();
    // With the fire now at the origin her position is the bare offset.
    EXPECT_EQ(alchemist->get_global_position(), Vector2(96, 52));
    alchemist->follow(rescuer);
    seconds(2.0);
    // Two more seconds would be enough for another journey, so a count still at one shows that the
    // second follow was ignored.
    EXPECT_EQ(signals.count("arrived_home"), 1u);
    ASSERT_TRUE(alchemist->can_interact());
    alchemist->interact(rescuer);
    EXPECT_EQ(signals.count("consulted"), 1u);
    alchemist->set_focused(true);
    EXPECT_EQ(alchemist->figure->get_modulate(), Follower::FOCUS_TINT);
    alchemist->set_focused(false);
    EXPECT_EQ(alchemist->figure->get_modulate(), Color(1, 1, 1, 1));
}

TEST_F(AlchemistTest, OutsideTheWorldSheArrivesAtOnceAndOnAGuestSheWaitsForTheHost) {
    auto* camp = camp_at(Vector2(0, 0));
    // She is never added to the tree, so no frames would run a timed journey, and follow has to
    // finish it within the call.
    auto* away = new Alchemist();
    away->fire = camp;
    away->follow(camp);
    EXPECT_EQ(away->get_state(), Follower::HOME);
    EXPECT_EQ(away->get_position(), Vector2(96, 52));
    // Nothing to say outside the world.
    away->say({"Hello?"});
    EXPECT_EQ(away->get_speech(), nullptr);
    // No parent owns her, so the test frees her directly.
    delete away;

    become_client();
    Alchemist* alchemist = alchemist_at(Vector2(500, 0), camp);
    alchemist->follow(camp);
    // Far longer than the journey takes on the host, so still standing in FOLLOWING is not a
    // matter of timing.
    seconds(3.0);
    EXPECT_EQ(alchemist->get_state(), Follower::FOLLOWING);
    EXPECT_EQ(alchemist->get_global_position(), Vector2(500, 0));
}

TEST_F(AlchemistTest, FidgetsAfterTwoToFourIdleLoopsAndFromTheWorkActionsOnceAtWork) {
    for (bool at_work : {false, true}) {
        SCOPED_TRACE(at_work);
        Alchemist* alchemist = alchemist_at(Vector2());
        alchemist->at_work = at_work;
        // Two minutes give many fidgets, so the checks below hold for a run of random choices and
        // not just for one.
        const std::vector<Spell> spells = watch(alchemist, 120.0);
        const auto& allowed = at_work ? Alchemist::AT_WORK : Alchemist::FIDGETS;
        int fidgets = 0;
        double idle_since = 0.0;
        for (size_t i = 1; i < spells.size(); ++i) {
            const Spell& s = spells[i];
            if (s.action == StringName("idle")) {
                // Every fidget, "idle_variant" too, ends in the idle loop.
                EXPECT_NE(spells[i - 1].action, StringName("idle"));
                idle_since = s.began;
                continue;
            }
            ++fidgets;
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), s.action), allowed.end()) << s.action.str();
            // Together with the check above, this makes idle and fidgets strictly alternate: no
            // fidget may lead straight into another.
            EXPECT_EQ(spells[i - 1].action, StringName("idle"));
            // At least two whole loops of the 0.8 s idle between two fidgets.
            if (i > 1) {
                // Two loops of 0.8 s make 1.6 s, and the 0.05 allows about three frames of
                // rounding. The first fidget is not timed, because idle_since then holds only the
                // start of the watch and no return to idle.
                EXPECT_GE(s.began - idle_since, 1.6 - 0.05) << s.action.str();
            }
        }
        // Without this, an alchemist who never fidgeted would pass the loop with nothing checked.
        EXPECT_GT(fidgets, 10);
        alchemist->free();
    }
}

TEST_F(AlchemistTest, SpeaksThroughOneBoxAboveHerHeadAndFacesWhoeverTalksToHer) {
    Node2D* camp = camp_at(Vector2());
    Alchemist* alchemist = alchemist_at(Vector2(), camp);
    // Sets the state directly to skip the journey, since talking is only possible at home.
    alchemist->set_state(Follower::HOME);
    Player* listener = spawn(Vector2(-150, 0));
    tick();
    alchemist->interact(listener);
    EXPECT_EQ(alchemist->get_view(), StringName("west"));
    alchemist->say({"You found me.", "I will meet you at your fire."});
    auto* box = dynamic_cast<NpcSpeech*>(alchemist->get_speech());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->get_parent(), alchemist);
    EXPECT_EQ(box->speaker, "THE ALCHEMIST");
    EXPECT_TRUE(box->is_showing());
    EXPECT_EQ(box->get_line(), "You found me.");
    // The first speech still has its second line waiting. A new one must reuse the same box and
    // replace both the shown line and the queue, so nothing is left queued.
    alchemist->say({"Again."});
    EXPECT_EQ(alchemist->get_speech(), box);
    EXPECT_EQ(box->get_line(), "Again.");
    EXPECT_EQ(box->get_queued(), 0u);
}

TEST_F(AlchemistTest, NoticesTheNearestPlayerWhenAnAnimationComesRound) {
    Alchemist* alchemist = alchemist_at(Vector2());
    // One player stands 200 units north and the other 600 east, so the view tells which of them
    // she chose.
    spawn(Vector2(0, -200));
    spawn(Vector2(600, 0));
    // One idle loop is 0.8 s; by then she has turned north to the nearer player.
    for (int i = 0; i < 60; ++i) tree.advance(1.0 / 60.0);
    EXPECT_EQ(alchemist->get_view(), StringName("north"));
}
