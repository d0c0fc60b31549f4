/*
 * Follows the dog from waiting for its rescuer to wandering about the camp, on a host and on a
 * guest. The tests place one dog, step the tree and read its state, figure and animation after
 * each step. Sounds and barked words are read from a recording session, which is started before
 * the dog acts so that the first one is not missed; other floating words are read from the tree
 * itself.
 */
#include "game/quests/stray_dog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/actors/player_animation.h"
#include "game/building/inventory.h"
#include "game/items/items.h"
#include "tests/game/quests/follower_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

class StrayDogTest : public FollowerFixture {
protected:
    // The sounds made at the dog, in order, as the host hands them to its guests.
    std::vector<Array> sounds(const RecordingSession& session, const char* cue) const {
        // The whole argument list of each match is kept, so a caller can both count how often a
        // cue was sent and check its other arguments by position.
        std::vector<Array> found;
        for (const auto& m : session.mirrored)
            if (m.kind == StringName("sfx") && m.args[0] == Variant(StringName(cue))) found.push_back(m.args);
        return found;
    }
};

}  // namespace

TEST_F(StrayDogTest, IsPatchedOnlyOnceItsGuardsFellAndTheRescuerPays) {
    RecordingSession* session = record_session();
    // A guest's command run here, so the refusal sound is routed to that guest and can be read.
    session->active = true;
    session->acting_peer = 2;
    Player* rescuer = spawn(Vector2(30, 0));
    StrayDog* dog = dog_at(Vector2());
    SignalRecorder signals;
    signals.watch(dog->patched, "patched");
    tick();
    EXPECT_EQ(dog->interact_text(), "The nightmares won't let you near the dog");
    // The bone part of the price is in the bag before the first try, so the count of 2 after each
    // refusal shows that nothing was taken although it could have been.
    rescuer->inventory->add(StringName("bone"), 2);

    // Guards alive: only the refusal sound.
    dog->interact(rescuer);
    ASSERT_EQ(session->ui_sounds.size(), 1u);
    EXPECT_EQ(session->ui_sounds[0].cue, StringName("deny"));
    EXPECT_DOUBLE_EQ(session->ui_sounds[0].volume_db, -6.0);
    EXPECT_TRUE(float_texts(tree.get_root()).empty());
    EXPECT_EQ(rescuer->inventory->count(StringName("bone")), 2);

    // Two bone and no mushroom: the one missing mushroom is named and nothing is spent.
    dog->guards_cleared = true;
    EXPECT_EQ(dog->interact_text(), "Patch up the dog   -2 Bone, 1 Mushroom");
    dog->interact(rescuer);
    EXPECT_EQ(session->ui_sounds.size(), 2u);
    EXPECT_EQ(float_texts(tree.get_root()), (std::vector<String>{"Needs 1 Mushroom"}));
    EXPECT_EQ(rescuer->inventory->count(StringName("bone")), 2);
    EXPECT_EQ(dog->get_state(), Follower::WAITING);
    EXPECT_EQ(signals.count("patched"), 0u);

    // Paid: it follows its rescuer, once.
    rescuer->inventory->add(StringName("mushroom"), 1);
    // Focused first, so the tint is on the figure when the dog is paid for; the plain white
    // checked below shows that the change of state clears it.
    dog->set_focused(true);
    dog->interact(rescuer);
    // The dog already follows by now, so this call must neither emit `patched` again nor play a
    // second lick.
    dog->interact(rescuer);
    EXPECT_EQ(signals.count("patched"), 1u);
    EXPECT_EQ(dog->get_state(), Follower::FOLLOWING);
    EXPECT_EQ(dog->leader.get(), rescuer);
    EXPECT_EQ(rescuer->inventory->count(StringName("bone")), 0);
    EXPECT_EQ(rescuer->inventory->count(StringName("mushroom")), 0);
    EXPECT_EQ(float_texts(tree.get_root()),
              (std::vector<String>{"Needs 1 Mushroom", "The dog licks your hand"}));
    const std::vector<Array> licks = sounds(*session, "trap_reset");
    ASSERT_EQ(licks.size(), 1u);
    EXPECT_EQ(licks[0][2], Variant(-4.0));
    EXPECT_EQ(licks[0][3], Variant(1.2));
    EXPECT_EQ(dog->figure->get_modulate(), Color(1, 1, 1, 1));
    EXPECT_FALSE(dog->can_interact());
}

TEST_F(StrayDogTest, TheFocusTintShowsOnlyWhileItWaits) {
    StrayDog* dog = dog_at(Vector2());
    dog->set_focused(true);
    EXPECT_EQ(dog->figure->get_modulate(), Follower::FOCUS_TINT);
    dog->set_focused(false);
    EXPECT_EQ(dog->figure->get_modulate(), Color(1, 1, 1, 1));
    // Only the state has changed since the tint last showed, so the plain colour below comes from
    // the dog being home.
    dog->set_state(Follower::HOME);
    dog->set_focused(true);
    EXPECT_EQ(dog->figure->get_modulate(), Color(1, 1, 1, 1));
    // Hidden, it cannot be focused.
    dog->set_state(Follower::WAITING);
    EXPECT_TRUE(dog->can_interact());
    dog->hide();
    EXPECT_FALSE(dog->can_interact());
}

TEST_F(StrayDogTest, WarnedItBarksEveryBarkGapFromTheStartAndFacesTheWarningWhileItStands) {
    RecordingSession* session = record_session();
    StrayDog* dog = dog_at(Vector2());
    tick();
    // It shivers where it waits, facing west.
    ASSERT_TRUE(dog->animation);
    // Octants run clockwise on the screen from 0 in the east, as y grows downwards: 4 is west, and
    // the 6 expected during the warning is north, towards (0, -3).
    EXPECT_EQ(dog->animation->get_octant(), 4);
    dog->warn(Vector2(0, -3), 30.0);
    std::vector<int> barks;
    // The loop runs 32 s of ticks for a warning of 30 s, so a bark after its end would be caught.
    for (int t = 0; t < 60 * 32; ++t) {
        // Counting the sounds before and after a tick dates each bark to the tick that made it.
        const size_t before = sounds(*session, "spider_hiss").size();
        tick();
        if (sounds(*session, "spider_hiss").size() > before) barks.push_back(t);
        if (t < 60 * 30) {
            EXPECT_EQ(dog->animation->get_octant(), 6) << t;
        }
    }
    // At 0, 1.4, 2.8 s ... up to 29.4 s, and not after the warning ran out.
    ASSERT_EQ(barks.size(), 22u);
    // A gap of 1.4 s is 84 ticks. Bark 21 is due at tick 1764, while bark 22 would come at 1848,
    // past the 1800 ticks of the warning. One tick either way is allowed for rounding.
    for (size_t i = 0; i < barks.size(); ++i) EXPECT_NEAR(barks[i], std::lround(i * 84.0), 1) << i;
    const std::vector<Array> bark = sounds(*session, "spider_hiss");
    EXPECT_EQ(bark[0][2], Variant(-14.0));
    EXPECT_EQ(bark[0][3], Variant(2.4));
    int words = 0;
    for (const auto& m : session->mirrored) {
        if (m.kind != StringName("float_text")) continue;
        ++words;
        const String text = m.args[1].to_string();
        EXPECT_TRUE(text == "WOOF!" || text == "Grrr...") << text;
        EXPECT_EQ(m.args[0], Variant(Vector2(0, -46)));
        EXPECT_EQ(m.args[2], Variant(StrayDog::BARK_COLOR));
    }
    // One word for each of the 22 barks.
    EXPECT_EQ(words, 22);
    EXPECT_DOUBLE_EQ(dog->get_warning_remaining(), 0.0);
}

TEST_F(StrayDogTest, AHopLiftsTheFigureAndAWaitingDogShivers) {
    StrayDog* dog = dog_at(Vector2());
    tick();
    float widest = 0.0f;
    // Shivering moves the figure sideways only, up to 0.8, so its height must stay exactly 0 until
    // the hop.
    for (int i = 0; i < 30; ++i) {
        tick();
        widest = std::max(widest, std::abs(dog->figure->get_position().x));
        EXPECT_EQ(dog->figure->get_position().y, 0.0f);
    }
    EXPECT_GT(widest, 0.3f);
    EXPECT_LE(widest, 0.8f + 1e-4f);
    // The warning is far shorter than the gap between barks, so it brings a single hop, and the
    // half second of ticks below is enough for the figure to land again.
    dog->warn(Vector2(1, 0), 0.1);
    tick();
    float highest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        tick();
        highest = std::max(highest, -dog->figure->get_position().y);
    }
    // A tick may miss the very top of the hop, so the highest value seen can lie a little under
    // 10.
    EXPECT_GT(highest, 9.0f);
    EXPECT_LE(highest, 10.0f + 1e-4f);
    EXPECT_EQ(dog->figure->get_position().y, 0.0f);
}

TEST_F(StrayDogTest, AtHomeItWandersAboutTheFireAndRestsByItsHouse) {
    Node2D* camp = camp_at(Vector2());
    StrayDog* dog = dog_at(Vector2(-70, 46), camp);
    dog->set_state(Follower::HOME);
    bool rested = false, wandered = false;
    // Ninety seconds give both a rest and a wander time to turn up. The two flags make sure that
    // the checks inside the branches ran at all.
    for (int i = 0; i < 60 * 90; ++i) {
        tick();
        if (dog->get_rest_remaining() > 0.0) {
            rested = true;
            EXPECT_EQ(dog->home_offset, StrayDog::HOUSE_SPOT);
        } else if (dog->home_offset != Vector2(-70, 46) && dog->home_offset != StrayDog::HOUSE_SPOT) {
            // What remains is a wander target, which lies in a ring from 25 to 78 about the fire.
            // The starting offset is left out by the condition because its length, about 83.8, is
            // outside that ring.
            wandered = true;
            EXPECT_GE(dog->home_offset.length(), 25.0f - 1e-3f);
            EXPECT_LE(dog->home_offset.length(), 78.0f + 1e-3f);
        }
        // Never farther out than its house or the widest wander.
        EXPECT_LE(dog->get_global_position().length(), StrayDog::HOUSE_SPOT.length() + 1.0f);
    }
    EXPECT_TRUE(rested);
    EXPECT_TRUE(wandered);
}

TEST_F(StrayDogTest, AGuestsDogWalksItsFigureFromTheReplicatedPositionAndAFrameOfNoTimeStands) {
    become_client();
    auto* someone = new Node2D();
    someone->set_position(Vector2(300, 0));
    tree.get_root()->add_child(someone);
    StrayDog* dog = dog_at(Vector2());
    dog->set_state(Follower::FOLLOWING);
    // On a host this leader, 300 away, would draw the dog along; here it must not.
    dog->leader = someone;
    tree.advance(1.0 / 60.0);
    EXPECT_EQ(dog->get_replica_travel(), Vector2());
    // Its own tick does not run here: it stays put until a position arrives.
    EXPECT_EQ(dog->get_global_position(), Vector2());
    // Travel is the change of position over the length of the frame: 2 units in a sixtieth of a
    // second make 120 a second.
    for (int i = 1; i <= 30; ++i) {
        dog->set_position(Vector2(2.0f * i, 0));
        tree.advance(1.0 / 60.0);
        EXPECT_NEAR(dog->get_replica_travel().x, 120.0f, 0.01f);
    }
    EXPECT_TRUE(dog->animation->is_walking());
    EXPECT_EQ(dog->animation->get_octant(), 0);
    dog->set_position(Vector2(70, 0));
    // The dog was moved 10 further, but the frame lasts no time. A plain division would give
    // infinity and spoil the walk phase for good, so travel has to read zero.
    tree.advance(0.0);
    EXPECT_EQ(dog->get_replica_travel(), Vector2());
    EXPECT_TRUE(std::isfinite(dog->animation->get_walk_phase()));
}
