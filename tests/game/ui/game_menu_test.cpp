/*
 * Takes the menu layer of a real world through its pages by button presses, key actions and close
 * requests, and checks what each does to the page, the pause, the player and the run. A test opens
 * the world on the title, and where it needs a run in play it goes through PLAY and BEGIN
 * EXPEDITION first. Pause, quit request and session are reached through the tree, while the menu,
 * player and clock belong to the current world and must be fetched again after a restart. The last
 * tests ask the save rules directly.
 */
#include "game/ui/game_menu.h"

#include <gtest/gtest.h>

#include "engine/input/input_event_action.h"
#include "engine/io/file_faults.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/ui/calling_screen.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "tests/game/ui/game_menu_fixture.h"

TEST_F(GameMenuTest, AFreshStartOpensTheTitleAndBeginPlaysTheChosenCalling) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(world->get_opening(), World::OPENING_TITLE);
    EXPECT_TRUE(menu->showing);
    EXPECT_EQ(menu->get_page(), GameMenu::TITLE);
    EXPECT_TRUE(tree.is_paused());
    EXPECT_TRUE(player()->role.empty()) << "no calling before the player picks one";

    press(menu, "PLAY");
    EXPECT_EQ(menu->get_page(), GameMenu::CALLINGS);
    // The tab only marks the calling in the hall; the player gets it, and the flag is written,
    // when the expedition begins.
    menu->get_hall()->get_tab(StringName("engineer"))->pressed.emit();
    EXPECT_EQ(menu->get_hall()->calling, StringName("engineer"));
    press(menu, "BEGIN EXPEDITION");
    EXPECT_EQ(player()->role, StringName("engineer"));
    EXPECT_EQ(World::get_flag(&tree, World::PLAYER_CLASS).to_string_name(), StringName("engineer"));
    EXPECT_FALSE(menu->showing);
    EXPECT_FALSE(tree.is_paused());
}

TEST_F(GameMenuTest, KeysActByPageAndAreTakenWhereTheyAct) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    // On the title Esc does nothing, yet is taken.
    EXPECT_TRUE(key("ui_cancel"));
    EXPECT_EQ(menu->get_page(), GameMenu::TITLE);
    press(menu, "Settings");
    // The pause action works as a step back here: from Settings it returns to the title and does
    // not open the pause page.
    EXPECT_TRUE(key("pause"));
    EXPECT_EQ(menu->get_page(), GameMenu::TITLE);
    press(menu, "PLAY");
    EXPECT_TRUE(key("ui_cancel"));
    EXPECT_EQ(menu->get_page(), GameMenu::TITLE);
    press(menu, "PLAY");
    press(menu, "BEGIN EXPEDITION");

    // In play, Esc opens the pause page and Esc again closes it; the cancel key alone is left alone.
    EXPECT_FALSE(key("ui_cancel"));
    EXPECT_FALSE(menu->showing);
    EXPECT_TRUE(key("pause"));
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
    EXPECT_TRUE(tree.is_paused());
    EXPECT_TRUE(key("pause"));
    EXPECT_FALSE(menu->showing);
    EXPECT_FALSE(tree.is_paused());

    // The end page hears no key and takes none.
    Survival* clock = world->get_node_as<Survival>("Survival");
    // The end page is opened straight from play, and the two keys that worked on earlier pages now
    // pass through it untaken.
    menu->show_end(false, "The fire went out.", clock);
    EXPECT_FALSE(key("pause"));
    EXPECT_FALSE(key("ui_cancel"));
    EXPECT_EQ(menu->get_page(), GameMenu::END);
}

TEST_F(GameMenuTest, ACloseRequestQuitsFromTheTitleAndAsksInPlay) {
    {
        GameMenu* menu = open_world();
        ASSERT_NE(menu, nullptr);
        // Goes to the hall but begins no run, so there is nothing to ask about before quitting.
        press(menu, "PLAY");
        tree.request_close();
        EXPECT_TRUE(tree.is_quit_requested()) << "the hall quits at once";
    }
}

TEST_F(GameMenuTest, ACloseRequestInPlayAsksAndGoBackKeepsThePause) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    press(menu, "PLAY");
    press(menu, "BEGIN EXPEDITION");
    tree.request_close();
    EXPECT_FALSE(tree.is_quit_requested());
    EXPECT_EQ(menu->get_page(), GameMenu::CONFIRM);
    EXPECT_EQ(menu->get_confirm_title()->get_text(), "LEAVE GAME?");
    // Leads to the pause page although the question was raised straight from play, so the game
    // stays paused until the player resumes it.
    press(menu, "Go back");
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
    EXPECT_TRUE(tree.is_paused());
}

TEST_F(GameMenuTest, AFailedSaveWhileLeavingAsksInsteadOfQuitting) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    press(menu, "PLAY");
    press(menu, "BEGIN EXPEDITION");
    // The disk refuses the new checkpoint, so the save fails: the player is told and asked.
    FileFaults::fail_nth(FileFaults::OPEN_WRITE, 1);
    tree.request_close();
    press(menu, "Leave Game");
    EXPECT_FALSE(tree.is_quit_requested());
    EXPECT_EQ(SaveGame::last_error, SaveGame::WRITE_FAILED);
    EXPECT_EQ(menu->get_confirm_title()->get_text(), "THE SAVE FAILED");
    // The status line carries the same words the save left in its last error.
    EXPECT_EQ(menu->get_pause_status()->get_text(), SaveGame::last_error);
    press(menu, "Go back");
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
    // Armed anew, since the second attempt must fail as well to bring back the question that
    // offers leaving without a save.
    FileFaults::fail_nth(FileFaults::OPEN_WRITE, 1);
    tree.request_close();
    press(menu, "Leave Game");
    press(menu, "Leave without saving");
    EXPECT_TRUE(tree.is_quit_requested());
}

TEST_F(GameMenuTest, ThePagesPauseASoloGameButOnlyLockACoOpRun) {
    struct Row {
        const char* name;
        bool playing;
        bool paused_before;  // the co-op wait before the launch holds its own pause
        bool paused_open;
        bool paused_after;
        bool locked_open;
    };
    // Solo play pauses when the page opens and runs on when it closes. A co-op run keeps going and
    // only locks this player's controls. In the loading row the pause was there before the page,
    // so closing must lift the lock and leave the pause alone.
    const Row rows[] = {
        {"solo", false, false, true, false, false},
        {"co-op run", true, false, false, false, true},
        {"co-op run still loading", true, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GameMenu* menu = open_world();
        ASSERT_NE(menu, nullptr);
        press(menu, "PLAY");
        press(menu, "BEGIN EXPEDITION");
        Session* session = Services::session(&tree);
        session->active = r.playing;
        session->playing = r.playing;
        // Set after BEGIN EXPEDITION, which itself ends the title's pause and would undo it.
        tree.set_pause(r.paused_before);
        menu->open_pause();
        EXPECT_EQ(tree.is_paused(), r.paused_open);
        EXPECT_EQ(player()->is_controls_locked(), r.locked_open);
        menu->close();
        EXPECT_EQ(tree.is_paused(), r.paused_after);
        EXPECT_FALSE(player()->is_controls_locked());
        // The session and the pause are reached through the tree, which the next row's world
        // shares, so both go back to solo play before that world opens.
        session->active = false;
        session->playing = false;
        tree.set_pause(false);
    }
}

TEST_F(GameMenuTest, TheEndPageTellsTheRunAndLeadsOn) {
    struct Row {
        bool won;
        int64_t night;
        const char* title;
        const char* record;
        bool keep_playing;
        const char* again;
    };
    // A lost night does not count as survived, so losing on night 7 records 6, while winning on
    // night 29 records all 29.
    const Row rows[] = {
        {false, 7, "THE NIGHT IS LOST", "Nights survived: 6 of 29   /   Nightmares defeated: 2", false,
         "Try again"},
        {true, 29, "AUBREL", "Nights survived: 29 of 29   /   Nightmares defeated: 2", true,
         "New expedition"},
    };
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    Survival* clock = world->get_node_as<Survival>("Survival");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.title);
        clock->night = r.night;
        clock->nightmares_defeated = 2;
        // Starts as the opposite of the expected answer, so the check below fails if the signal is
        // not sent.
        bool ended_won = !r.won;
        // The handler holds a reference to a variable of this pass of the loop. One shot drops it
        // after the first signal, so the next row's signal cannot reach a variable that is gone.
        menu->run_ended.connect([&ended_won](bool won) { ended_won = won; }, menu, CONNECT_ONE_SHOT);
        menu->show_end(r.won, "The reason.", clock);
        EXPECT_EQ(menu->get_page(), GameMenu::END);
        EXPECT_EQ(menu->get_end_title()->get_text(), r.title);
        EXPECT_EQ(menu->get_end_reason()->get_text(), "The reason.");
        EXPECT_EQ(menu->get_end_record()->get_text(), r.record);
        EXPECT_EQ(find_button(menu, "Keep playing") != nullptr, r.keep_playing);
        EXPECT_NE(find_button(menu, r.again), nullptr);
        // No expedition was begun in this test, so no autosave has been made.
        EXPECT_EQ(find_button(menu, "Load last checkpoint"), nullptr) << "no checkpoint to load";
        EXPECT_EQ(ended_won, r.won);
    }
    // On the end page a close request quits at once.
    tree.request_close();
    EXPECT_TRUE(tree.is_quit_requested());
}

TEST_F(GameMenuTest, TryAgainRestartsWithTheCallingAndMainMenuReturnsToTheTitle) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    press(menu, "PLAY");
    menu->get_hall()->get_tab(StringName("cleric"))->pressed.emit();
    press(menu, "BEGIN EXPEDITION");
    // The run is ended by showing the page directly; no night has to be played out for the buttons
    // to lead on.
    menu->show_end(false, "Lost.", world->get_node_as<Survival>("Survival"));
    // The run's first autosave is a checkpoint, which starting over asks before replacing.
    press(menu, "Try again");
    press(menu, "Start on night 1");
    // Gives the scene change a further step to finish. The old world is then replaced, so the
    // world and later the menu are looked up again and the earlier pointers must not be used.
    tree.advance(SceneTree::PHYSICS_STEP);
    world = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(world, nullptr);
    // The restart opens on the chapter and skips the title. The flag that asks for this is gone
    // afterwards, so it cannot affect a later start.
    EXPECT_EQ(world->get_opening(), World::OPENING_CHAPTER);
    EXPECT_EQ(player()->role, StringName("cleric"));
    EXPECT_FALSE(tree.is_paused());
    EXPECT_FALSE(World::has_flag(&tree, World::SKIP_TITLE));

    menu = world->get_node_as<GameMenu>("GameMenu");
    menu->show_end(true, "Won.", world->get_node_as<Survival>("Survival"));
    // Set by hand to stand for a load still waiting. Returning to the main menu must clear it, or
    // the new world could take up the saved run in place of the title; the chosen calling is kept.
    World::set_flag(&tree, World::LOAD_RUN);
    press(menu, "Main menu");
    tree.advance(SceneTree::PHYSICS_STEP);
    world = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->get_opening(), World::OPENING_TITLE);
    EXPECT_FALSE(World::has_flag(&tree, World::LOAD_RUN));
    EXPECT_EQ(World::get_flag(&tree, World::PLAYER_CLASS).to_string_name(), StringName("cleric"));
}

// Runs without a world and expects no checkpoint to exist. The last error is shared by all calls
// and overwritten by the next failure, so each text is checked right after the call that set it.
TEST(SaveGameRefusals, EachRuleGivesItsWords) {
    EXPECT_EQ(SaveGame::unavailable_reason(nullptr), "There is no active journey to save.");
    EXPECT_EQ(SaveGame::save_world(nullptr), ERR_BUSY);
    EXPECT_EQ(SaveGame::last_error, "There is no active journey to save.");
    EXPECT_FALSE(SaveGame::has_save());
    // A missing checkpoint gives the same error code as a corrupt one; only the words tell them
    // apart.
    EXPECT_EQ(SaveGame::request_continue(nullptr), ERR_FILE_CORRUPT);
    EXPECT_EQ(SaveGame::last_error, SaveGame::NO_CHECKPOINT);
}

// Changes one condition after another on the same run, so the order of the steps also shows which
// rule wins when several hold.
TEST_F(GameMenuTest, SaveRefusalsFollowTheRun) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    press(menu, "PLAY");
    press(menu, "BEGIN EXPEDITION");
    EXPECT_EQ(SaveGame::unavailable_reason(world), "");
    Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_EQ(SaveGame::unavailable_reason(world),
              "Survive the Nightmare to save. Your previous checkpoint is safe.");
    Session* session = Services::session(&tree);
    // The realm is still the Nightmare, yet the co-op reason is the one given, so it comes first.
    session->active = true;
    EXPECT_EQ(SaveGame::unavailable_reason(world),
              "Co-op expeditions are session-only. Your solo checkpoint is preserved.");
    session->active = false;
    // The realm is not set back by the test, and saving is allowed all the same after the last
    // night.
    world->get_node_as<Survival>("Survival")->set_aubrel(true);
    EXPECT_EQ(SaveGame::unavailable_reason(world), "") << "the daylight after the last night allows it";
    // The end of the run outweighs that daylight and refuses the save again.
    world->get_node_as<Survival>("Survival")->over = true;
    EXPECT_EQ(SaveGame::unavailable_reason(world),
              "This journey has ended. Your previous checkpoint is still available.");
}
