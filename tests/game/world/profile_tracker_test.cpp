/*
 * Checks what a run does to the stored profile and when levels turn into points. The fixture puts
 * a tracker into a small solo world with a player and a clock; a test then opens a run with begin
 * or resume, raises the player's level, lets a frame pass so that the tracker notices, and closes
 * the run with finish. The results are read from three places: the ranger's live record, the
 * tracker's credited_level, and the recorded points_earned signals, which carry the points and the
 * level reached.
 */
#include "game/world/profile_tracker.h"

#include <gtest/gtest.h>

#include "game/building/night_watch.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "tests/game/world/survival_fixture.h"

namespace {

const StringName RANGER{"ranger"};
const StringName WOODPILE{"woodpile"};

// The solo world of the clock's tests with the tracker the world root makes, and a ranger profile that
// brings one boon into the next run.
class ProfileTrackerTest : public SurvivalTest {
protected:
    void SetUp() override {
        SurvivalTest::SetUp();
        profile = Services::profile(&tree);
        Profile::Record& record = profile->calling(RANGER);
        // Two are held and one is in the loadout, so a begin that spends leaves 1 and a resume
        // that spends nothing leaves 2.
        record.stash = {{WOODPILE, 2}};
        record.loadout = {WOODPILE};
        player->take_role(RANGER);
        tracker = new ProfileTracker();
        tracker->setup(player, clock);
        world->add_child(tracker);
        points.watch(tracker->points_earned, "points_earned");
    }

    // The level alone does nothing; the frame after it is what lets the tracker compare it with
    // credited_level. While the tree is paused that frame credits nothing.
    void reach(int64_t level) {
        player->level = level;
        tree.advance(1.0 / 60.0);
    }

    // A reference to the live record, so tests can write to it before begin; take a copy to
    // compare before and after.
    Profile::Record& ranger() { return profile->calling(RANGER); }

    Profile* profile = nullptr;
    ProfileTracker* tracker = nullptr;
    SignalRecorder points;
};

}  // namespace

// The flag is set only after begin, so the game is counted and the loadout spent as usual. From
// then on credited_level still follows the player to 12, but those levels pay nothing and finish
// leaves the record's totals at 0.
TEST_F(ProfileTrackerTest, CheatedRunSpendsTheLoadoutYetEarnsAndRecordsNothing) {
    ranger().pages = 10;
    tracker->begin(RANGER);
    EXPECT_EQ(player->prestige, 2);
    EXPECT_EQ(ranger().games, 1);
    EXPECT_TRUE(ranger().loadout.empty());
    EXPECT_EQ(ranger().held(WOODPILE), 1);
    EXPECT_EQ(player->boons, std::vector<StringName>{WOODPILE});

    tracker->cheated = true;
    reach(12);
    EXPECT_EQ(tracker->credited_level, 12);
    player->kills = 9;
    clock->night = 8;
    tracker->finish(true, clock);
    EXPECT_EQ(ranger().points, 0);
    EXPECT_EQ(ranger().earned, 0);
    EXPECT_EQ(ranger().wins, 0);
    EXPECT_EQ(ranger().nights, 0);
    EXPECT_EQ(ranger().kills, 0);
    EXPECT_EQ(points.count("points_earned"), 0u);  // no points toast either
}

TEST_F(ProfileTrackerTest, ABroughtWatchmansBellStandsTheCampsWatchAtTheStart) {
    // The fixture's loadout brings no watch.
    tracker->begin(RANGER);
    // The first begin is the control: it brings only the woodpile, so the watch found later must
    // come from the second one.
    EXPECT_FALSE(NightWatch::standing(&tree));

    ranger().stash = {{StringName("watchman"), 1}};
    ranger().loadout = {StringName("watchman")};
    tracker->begin(RANGER);
    std::vector<Node*> watches = tree.get_nodes_in_group("night_watch");
    ASSERT_EQ(watches.size(), 1u);
    EXPECT_EQ(watches[0]->get_parent(), player->get_parent());
    EXPECT_EQ(static_cast<NightWatch*>(watches[0])->get_position(), fire->get_position() + NightWatch::CAMP_SPOT);
}

// The saved level, not the player's present one, is where crediting restarts: with 4 saved and the
// player at 6, the next frame pays for what lies between. A saved level of 0 is raised to 1.
TEST_F(ProfileTrackerTest, ResumedRunSpendsNothingAndCreditsOnlyAboveTheSavedLevel) {
    player->level = 6;
    tracker->resume(4);
    EXPECT_EQ(tracker->get_calling(), RANGER);
    EXPECT_EQ(tracker->credited_level, 4);
    EXPECT_EQ(ranger().games, 0);
    EXPECT_EQ(ranger().loadout, std::vector<StringName>{WOODPILE});
    EXPECT_EQ(ranger().held(WOODPILE), 2);
    tree.advance(1.0 / 60.0);
    EXPECT_EQ(ranger().points, 1);  // level 5 only: 1 to 4 were credited before the save
    EXPECT_EQ(points.entries,
              (std::vector<SignalRecorder::Entry>{{"points_earned", {int64_t(1), int64_t(6)}}}));

    tracker->resume(0);
    EXPECT_EQ(tracker->credited_level, 1);
}

TEST_F(ProfileTrackerTest, LevelsGainedInOneFrameAreCreditedTogetherAndNotWhilePaused) {
    profile->set_difficulty(0);  // Disturbed
    player->level = 4;
    tracker->begin(RANGER);
    EXPECT_EQ(clock->difficulty, 0);
    EXPECT_EQ(tracker->credited_level, 4);
    tree.set_pause(true);
    // The player is at 10 but the paused frame leaves credited_level at 4. The first unpaused
    // frame then covers 5 to 10 in one signal worth 3 points.
    reach(10);
    EXPECT_EQ(points.count("points_earned"), 0u);
    EXPECT_EQ(tracker->credited_level, 4);
    tree.set_pause(false);
    tree.advance(1.0 / 60.0);
    EXPECT_EQ(points.entries,
              (std::vector<SignalRecorder::Entry>{{"points_earned", {int64_t(3), int64_t(10)}}}));
    EXPECT_EQ(ranger().points, 3);
    EXPECT_EQ(ranger().best_level, 10);
}

TEST_F(ProfileTrackerTest, BeginCopiesTheProfilesDifficultyIntoTheClock) {
    profile->set_difficulty(2);
    player->level = 4;
    tracker->begin(RANGER);
    EXPECT_EQ(clock->difficulty, 2);
    reach(5);
    EXPECT_EQ(points.entries,
              (std::vector<SignalRecorder::Entry>{{"points_earned", {int64_t(2), int64_t(5)}}}));
}

TEST_F(ProfileTrackerTest, FinishRecordsTheRunOnceAndCreditsTheLastLevels) {
    struct Row {
        bool won;
        // A lost run counts the nights before the one it ended on, so 7 gives 6 and 1 gives 0; a
        // won run counts its last night too, so 29 gives 29.
        int64_t night;
        int64_t nights;
        bool credits_after;  // levels gained after the end still earn
    };
    const Row rows[] = {{false, 7, 6, false}, {true, 29, 29, true}, {false, 1, 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "won " << row.won << " on night " << row.night);
        // A copy, because the rows share one record and its totals grow from row to row.
        Profile::Record before = ranger();
        points.clear();
        player->level = 1;
        tracker->begin(RANGER);
        clock->night = row.night;
        clock->nightmares_defeated = 3;
        player->kills = 11;
        player->level = 5;  // reached in the very frame the run ends
        tracker->finish(row.won, clock);
        // The second call must add nothing. No frame runs between setting level 5 and finish, so
        // the single points signal comes from finish itself.
        tracker->finish(row.won, clock);
        EXPECT_EQ(ranger().games, before.games + 1);
        EXPECT_EQ(ranger().wins, before.wins + (row.won ? 1 : 0));
        EXPECT_EQ(ranger().nights, before.nights + row.nights);
        EXPECT_EQ(ranger().nightmares, before.nightmares + 3);
        EXPECT_EQ(ranger().kills, before.kills + 11);
        EXPECT_EQ(points.count("points_earned"), 1u);
        reach(10);
        EXPECT_EQ(points.count("points_earned"), row.credits_after ? 2u : 1u);
    }
}

TEST_F(ProfileTrackerTest, NoCallingTracksNothing) {
    // An empty id and an unknown one are treated alike: no game counted, no loadout spent, no
    // points.
    for (const StringName& id : {StringName(), StringName("wizard")}) {
        SCOPED_TRACE(id.str());
        tracker->begin(id);
        reach(10);
        tracker->finish(false, clock);
        EXPECT_EQ(ranger().games, 0);
        EXPECT_EQ(ranger().loadout, std::vector<StringName>{WOODPILE});
        EXPECT_TRUE(player->boons.empty());
        EXPECT_EQ(ranger().points, 0);
        EXPECT_EQ(points.count("points_earned"), 0u);
        player->level = 1;
    }
    // The world behind the title, before any calling was chosen.
    tracker->finish(true, clock);
    EXPECT_EQ(ranger().wins, 0);
}

TEST_F(ProfileTrackerTest, CoopBeginSpendsTheLoadoutButGrantsNoBoons) {
    Services::session(&tree)->playing = true;
    // Zeroed so that the 0 checked at the end shows that begin left the prestige alone.
    player->prestige = 0;
    ranger().pages = 10;  // two prestiges a solo begin would hand the player
    tracker->begin(StringName("orlisk"));
    EXPECT_EQ(tracker->get_calling(), StringName("sword_slinger"));
    tracker->begin(RANGER);
    EXPECT_EQ(ranger().games, 1);
    EXPECT_TRUE(ranger().loadout.empty());
    EXPECT_TRUE(player->boons.empty());
    EXPECT_EQ(player->prestige, 0);
    Services::session(&tree)->playing = false;
}
