/*
 * Runs the whole main scene to check that the world root connects the run's start and end to the
 * profile tracker and the music. The start is chosen by flags set on the tree before the scene is
 * loaded, or later by the title menu's class_chosen signal. The ends are not played through: the
 * tests emit the clock's signals themselves and read the music director and the ranger's record
 * afterwards.
 */
#include <gtest/gtest.h>

#include "game/audio/music_director.h"
#include "game/services/profile.h"
#include "game/ui/game_menu.h"
#include "game/world/profile_tracker.h"
#include "game/world/survival.h"
#include "tests/game/world/world_fixture.h"

namespace {

const StringName RANGER{"ranger"};

class ProfileTrackerWorldTest : public WorldTest {
protected:
    Profile::Record& ranger() { return Services::profile(&tree)->calling(RANGER); }
};

}  // namespace

TEST_F(ProfileTrackerWorldTest, BeginsAtAStartWithACallingUnlessACheckpointIsRestored) {
    struct Row {
        const char* name;
        bool skip_title;
        bool player_class;
        bool load_run;
        bool begins;
    };
    const Row rows[] = {
        {"restart or co-op begin", true, true, false, true},
        {"continue", true, true, true, false},
        // The title waits for the player's choice.
        {"title", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own tree, since the flags belong to the start of one world and must be
        // in place before change_scene.
        SceneTree fresh;
        Services::install(fresh);
        if (row.skip_title) World::set_flag(&fresh, World::SKIP_TITLE);
        if (row.player_class) World::set_flag(&fresh, World::PLAYER_CLASS, RANGER);
        if (row.load_run) World::set_flag(&fresh, World::LOAD_RUN);
        // Read before the scene loads, so the check is on the difference and not on what the
        // profile already held.
        const int64_t games = Services::profile(&fresh)->calling(RANGER).games;
        ASSERT_EQ(fresh.change_scene(World::SCENE), OK);
        fresh.advance(SceneTree::PHYSICS_STEP);
        auto* tracker = fresh.get_current_scene()->get_node_as<ProfileTracker>("ProfileTracker");
        ASSERT_NE(tracker, nullptr);
        EXPECT_EQ(tracker->get_calling(), row.begins ? RANGER : StringName());
        EXPECT_EQ(Services::profile(&fresh)->calling(RANGER).games, games + (row.begins ? 1 : 0));
        // Only the title row goes on: its tracker still has no calling, so the menu's signal must
        // both set it and count the game.
        if (row.skip_title) continue;
        // Choosing a calling on the title begins the run.
        fresh.get_current_scene()->get_node_as<GameMenu>("GameMenu")->class_chosen.emit(RANGER);
        EXPECT_EQ(tracker->get_calling(), RANGER);
        EXPECT_EQ(Services::profile(&fresh)->calling(RANGER).games, games + 1);
    }
}

TEST_F(ProfileTrackerWorldTest, TheRunsEndsReachTheMusicAndTheProfile) {
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::PLAYER_CLASS, RANGER);
    World* world = start_main_scene();
    ASSERT_NE(world, nullptr);
    auto* music = world->get_node_as<MusicDirector>("MusicDirector");
    auto* clock = world->get_node_as<Survival>("Survival");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(clock, nullptr);

    // A dawn re-applied from a checkpoint turns the day without counting a win.
    clock->aubrel_broke.emit(true);
    EXPECT_TRUE(music->daylight);
    EXPECT_EQ(ranger().wins, 0);
    // Set before the dawn is emitted, because the nights recorded for a win are taken from the
    // clock.
    clock->night = Survival::NIGHTS;
    clock->aubrel_broke.emit(false);
    EXPECT_EQ(ranger().wins, 1);
    EXPECT_EQ(ranger().nights, Survival::NIGHTS);
    // Past the last dawn a lost end no longer brings the game-over music.
    clock->ended.emit(false, String(Survival::PLAYER_FALLEN));
    EXPECT_FALSE(music->is_game_over());
}

// The counterpart of the lost end after a dawn: here no dawn has broken, so the same signal does
// start the game-over music. A won end comes first to show that ended alone is not enough.
TEST_F(ProfileTrackerWorldTest, ALostRunPlaysTheGameOverMusic) {
    World* world = start_main_scene();
    ASSERT_NE(world, nullptr);
    auto* music = world->get_node_as<MusicDirector>("MusicDirector");
    auto* clock = world->get_node_as<Survival>("Survival");
    ASSERT_NE(music, nullptr);
    ASSERT_NE(clock, nullptr);
    clock->ended.emit(true, String(Survival::WIN_REASON));
    EXPECT_FALSE(music->is_game_over());
    clock->ended.emit(false, String(Survival::PLAYER_FALLEN));
    EXPECT_TRUE(music->is_game_over());
    EXPECT_EQ(music->get_chosen(), MusicDirector::GAME_OVER);
}
