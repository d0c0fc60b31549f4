// The pause page in both forms, leaving a solo run, the cheats on the real player and night clock, and
// the credits.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/io/file_faults.h"
#include "engine/io/files.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/actors/player.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/ui_style.h"
#include "game/world/profile_tracker.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "tests/game/ui/game_menu_fixture.h"

namespace {

// Runs the pause menu inside a real World, not a mock. The helpers fill the inherited `world` as
// they start a run and return null when the run fails to start, so a test asserts on the returned
// menu before touching player(), clock() or anything else that reads `world`.
class PausePageTest : public GameMenuTest {
protected:
    // A solo run already playing, its pause page open.
    GameMenu* pause_a_run() {
        world = start_playing("ranger");
        if (!world) return nullptr;
        auto* menu = world->get_node_as<GameMenu>("GameMenu");
        // The menu is opened by calling it, not by a key press; the step after it lets the tree
        // process the opening before a test looks for buttons.
        menu->open_pause();
        tree.advance(SceneTree::PHYSICS_STEP);
        return menu;
    }
    GameMenu* open_cheats() {
        GameMenu* menu = pause_a_run();
        // Leaves the menu on the cheats page, reached through the same button a player would
        // press.
        if (menu) press(menu, "Cheats");
        return menu;
    }
    Survival* clock() { return world->get_node_as<Survival>("Survival"); }
    bool cheated() { return world->get_node_as<ProfileTracker>("ProfileTracker")->cheated; }
    // The world that the last flow left as the current scene.
    World* reloaded() {
        // A step runs before the lookup so that a scene change asked for by the last press can
        // take place. Getting the old `world` pointer back therefore means no reload happened, and
        // null means the current scene is not a World.
        tree.advance(SceneTree::PHYSICS_STEP);
        return dynamic_cast<World*>(tree.get_current_scene());
    }
};

using CheatsTest = PausePageTest;
using CreditsTest = PausePageTest;

}  // namespace

TEST_F(PausePageTest, TheSoloFormOffersEveryWayOnAndShowsTheRefusalAtEachOpening) {
    GameMenu* menu = pause_a_run();
    ASSERT_NE(menu, nullptr);
    for (const char* text : {"Resume", "Settings", "Restart expedition", "Leave Game", "Cheats"})
        EXPECT_NE(find_button(menu, text), nullptr) << text;
    // In the realm a run starts in, saving is allowed, so the status line stays empty. This is the
    // baseline for the refusal text further down.
    EXPECT_EQ(menu->get_pause_status()->get_text(), "");
    press(menu, "Resume");
    EXPECT_FALSE(menu->showing);

    // The realm changes while the menu is closed, so the text expected next has to be worked out
    // by the second opening and not kept from the first.
    Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
    menu->open_pause();
    EXPECT_EQ(menu->get_pause_status()->get_text(),
              "Survive the Nightmare to save. Your previous checkpoint is safe.");
    // A refusal is shown as plain information, in the muted colour; a save that was tried and
    // failed uses DANGER instead, as the failed save test checks.
    EXPECT_EQ(menu->get_pause_status()->get_theme_color("font_color"), UiStyle::MUTED);

    // Restarting asks first, and going back returns to the pause page with the run untouched.
    press(menu, "Restart expedition");
    EXPECT_EQ(menu->get_confirm_title()->get_text(), "START OVER?");
    press(menu, "Go back");
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
}

TEST_F(PausePageTest, LeavingWhileSavingIsRefusedGoesToTheTitleAtOnceUnsaved) {
    GameMenu* menu = pause_a_run();
    ASSERT_NE(menu, nullptr);
    // The run's first autosave is gone, so whatever lies on disk afterwards was written by leaving.
    std::filesystem::remove(SaveGame::file_path());
    // The Nightmare is the realm where saving is refused, so leaving from here must skip the save
    // and not report it as a failure.
    Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
    menu->open_pause();
    press(menu, "Leave Game");
    EXPECT_EQ(menu->get_confirm_title()->get_text(), "LEAVE GAME?");
    // The confirm button has the same caption as the button that opened the question, so this
    // second press is the answer to it.
    press(menu, "Leave Game");
    World* next = reloaded();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, world);
    EXPECT_EQ(next->get_opening(), World::OPENING_TITLE) << "no second question";
    // Leaving goes to the title within the running program; it must not ask the tree to quit.
    EXPECT_FALSE(tree.is_quit_requested());
    EXPECT_FALSE(std::filesystem::exists(SaveGame::file_path()));
}

TEST_F(PausePageTest, LeavingSavesTheRunThenGoesToTheTitle) {
    GameMenu* menu = pause_a_run();
    ASSERT_NE(menu, nullptr);
    press(menu, "Leave Game");
    // The first press opens the question, this one confirms it. Saving and leaving follow from the
    // one confirmation.
    press(menu, "Leave Game");
    World* next = reloaded();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, world);
    EXPECT_EQ(next->get_opening(), World::OPENING_TITLE);
    // An empty last_error says the save made while leaving reported no failure; the next check
    // reads the checkpoint back to see that it has content.
    EXPECT_EQ(SaveGame::last_error, "");
    EXPECT_FALSE(SaveGame::_read_file(SaveGame::file_path()).empty());
}

TEST_F(PausePageTest, AFailedSaveWhileLeavingSaysSoAndStillLetsThePlayerLeave) {
    GameMenu* menu = pause_a_run();
    ASSERT_NE(menu, nullptr);
    // The question is opened before the fault is armed, so the next file opened for writing is the
    // one that leaving tries to save to.
    press(menu, "Leave Game");
    // The disk refuses the new checkpoint, so a save that is allowed fails.
    FileFaults::fail_nth(FileFaults::OPEN_WRITE, 1);
    press(menu, "Leave Game");
    EXPECT_EQ(menu->get_confirm_title()->get_text(), "THE SAVE FAILED");
    // The failure keeps the player in the run: after a further step the current scene is still the
    // same World, with the choice still on the page.
    EXPECT_EQ(reloaded(), world);
    press(menu, "Go back");
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
    // Back on the pause page, the status repeats the error kept by SaveGame. The check that it is
    // not empty matters, since two empty strings would also compare equal.
    EXPECT_EQ(menu->get_pause_status()->get_text(), SaveGame::last_error);
    EXPECT_FALSE(SaveGame::last_error.empty());
    EXPECT_EQ(menu->get_pause_status()->get_theme_color("font_color"), UiStyle::DANGER);
    press(menu, "Leave Game");
    // Armed anew before the second attempt, so this save fails too and the page offering to leave
    // without saving comes up again.
    FileFaults::fail_nth(FileFaults::OPEN_WRITE, 1);
    press(menu, "Leave Game");
    press(menu, "Leave without saving");
    World* next = reloaded();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->get_opening(), World::OPENING_TITLE);
    EXPECT_FALSE(tree.is_quit_requested());
}

TEST_F(PausePageTest, TheCoOpFormChosenAtCreationHasNoRestartAndNoCheats) {
    world = start_playing("ranger");
    ASSERT_NE(world, nullptr);
    // The flag is set before the new menu is built, because the form is picked at creation. The
    // menu the world already has was made for a solo run and would keep its solo buttons, which is
    // why a second one is added.
    Services::session(&tree)->playing = true;
    auto* menu = new GameMenu();
    world->add_child(menu);
    menu->open_pause();
    tree.advance(SceneTree::PHYSICS_STEP);
    for (const char* text : {"Resume", "Settings", "Leave Game"}) EXPECT_NE(find_button(menu, text), nullptr);
    EXPECT_EQ(find_button(menu, "Restart expedition"), nullptr);
    EXPECT_EQ(find_button(menu, "Cheats"), nullptr);
    press(menu, "Leave Game");
    EXPECT_EQ(menu->get_confirm_title()->get_text(), "LEAVE GAME?");
    press(menu, "Go back");
    menu->close();
    // The session flag is put back once the menu is closed, so the fixture's teardown does not run
    // as if a co-op run were still on.
    Services::session(&tree)->playing = false;
}

TEST_F(CheatsTest, EachCheatActsOrRefusesAsTheTableSays) {
    GameMenu* menu = open_cheats();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->get_page(), GameMenu::CHEATS);
    Player* p = player();
    Survival* c = clock();
    // One press and what must follow it. `arrange` runs just before the press, `status` is the
    // exact text expected, and `flagged` tells whether the press marks the run as cheated: a
    // refusal must leave the flag alone.
    struct Row {
        const char* name;
        std::function<void()> arrange;
        const char* button;
        const char* status;
        bool flagged;
    };
    // The rows share one run and depend on their order. Skipping to night 3 undoes the first row's
    // night 29, the second wood row needs the first one's 100 to reach 200, and set_aubrel(true)
    // stays in force for the refusals after it.
    const Row rows[] = {
        {"next night on the last night", [&] { c->night = 29; }, "Next night", "No night follows this one.",
         false},
        {"next night", [&] { c->skip_to(3); }, "Next night", "Night 4 of 29.", true},
        {"wood from an empty pack", [] {}, "+100 Wood", "100 Wood in your pack.", true},
        {"wood again", [] {}, "+100 Wood", "200 Wood in your pack.", true},
        {"stone", [] {}, "+100 Stone", "100 Stone in your pack.", true},
        {"max level at the top",
         [&] {
             // Experience is written first, then apply_level brings the level into line with it.
             p->experience = Player::experience_for(Player::MAX_LEVEL);
             p->apply_level();
         },
         "Max level", "Level 20.", true},
        {"next night after the last dawn", [&] { c->set_aubrel(true); }, "Next night",
         "No night follows this one.", false},
        {"a Nightmare after the last dawn", [] {}, "Spawn Nightmare", "No Nightmare comes after aubrel.", false},
        {"aubrel again", [] {}, "Bring aubrel", "Aubrel has already come.", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Cleared for every row, as an earlier cheat would otherwise leave the flag set and hide a
        // press that failed to set it.
        world->get_node_as<ProfileTracker>("ProfileTracker")->cheated = false;
        r.arrange();
        // Read after `arrange`, which may itself change the experience, so the comparison below
        // covers the press alone.
        int64_t experience = p->experience;
        press(menu, r.button);
        EXPECT_EQ(menu->get_cheat_status()->get_text(), r.status);
        EXPECT_EQ(cheated(), r.flagged);
        EXPECT_TRUE(menu->showing);
        // The slider has to follow the clock after refusals as well as after a night that moved
        // on.
        EXPECT_EQ(menu->get_night_slider()->get_value(), static_cast<double>(c->night));
        // At the top level the press adds no experience, yet it still reports the level and still
        // marks the run as cheated.
        if (String(r.button) == "Max level") {
            EXPECT_EQ(p->experience, experience) << "nothing to add";
        }
    }
    // Night 4 comes from the skip to 3 plus one "Next night"; the later refusals must not have
    // moved it.
    EXPECT_EQ(c->night, 4);
    // After the last dawn the skip does nothing and says nothing.
    menu->get_night_slider()->set_value(5);
    menu->get_cheat_status()->set_text("");
    // Emitting the signal reaches the handler without naming the button's caption, which changes
    // with the slider.
    menu->get_skip_button()->pressed.emit();
    EXPECT_EQ(c->night, 4);
    EXPECT_EQ(menu->get_cheat_status()->get_text(), "");
    EXPECT_FALSE(cheated());
    EXPECT_TRUE(menu->showing);
}

// The boon's share raises experience gains, so a level cheat has to allow for it or the player
// would land beyond the level asked for. Shares from none to a third are tried, each starting
// again from level 3.
TEST_F(CheatsTest, FiveLevelsWithABoonShareLandOnTheTarget) {
    GameMenu* menu = open_cheats();
    ASSERT_NE(menu, nullptr);
    Player* p = player();
    for (double share : {0.0, 0.1, 0.15, 0.25, 0.33}) {
        SCOPED_TRACE(share);
        p->boon_stats.experience = share;
        // Seven points past the threshold puts the player inside level 3, so the cheat cannot rely
        // on starting exactly at a level's edge. The assertion after it confirms that the seven do
        // not reach level 4.
        p->experience = Player::experience_for(3) + 7;
        p->apply_level();
        ASSERT_EQ(p->level, 3);
        press(menu, "+5 levels");
        EXPECT_EQ(p->level, 8);
        // The two bounds pin the total inside level 8: too small a gain fails the first, and a
        // share that carries it to the next threshold fails the second.
        EXPECT_GE(p->experience, Player::experience_for(8));
        EXPECT_LT(p->experience, Player::experience_for(9));
        EXPECT_EQ(menu->get_cheat_status()->get_text(), "Level 8.");
        // Continues from wherever the five levels ended, without a reset, so a surplus left by
        // them would show up here as well.
        press(menu, "+1 level");
        EXPECT_EQ(p->level, 9);
    }
    EXPECT_TRUE(cheated());
}

TEST_F(CheatsTest, TheSkipAndTheNightmareCloseTheMenuAndActOnTheClock) {
    GameMenu* menu = open_cheats();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_skip_button()->get_text(), "Skip to night 1");
    menu->get_night_slider()->set_value(10);
    // The remaining count is 30 minus the chosen night: 30 - 10 = 20 here and 30 - 29 = 1 below.
    // On night 1 the caption leaves it out.
    EXPECT_EQ(menu->get_skip_button()->get_text(), "Skip to night 10  (20 remain)");
    menu->get_night_slider()->set_value(29);
    EXPECT_EQ(menu->get_skip_button()->get_text(), "Skip to night 29  (1 remain)");
    menu->get_night_slider()->set_value(10);
    // press finds a button by its whole caption, so the two spaces before the bracket are part of
    // the match.
    press(menu, "Skip to night 10  (20 remain)");
    EXPECT_FALSE(menu->showing);
    EXPECT_EQ(clock()->night, 10);
    EXPECT_LT(clock()->hours, 0.01) << "at the night's first hour";
    EXPECT_TRUE(cheated());

    // Reopening must refresh the page: the slider takes the clock's night, 10, and the status line
    // starts empty.
    menu->open_pause();
    press(menu, "Cheats");
    EXPECT_EQ(menu->get_night_slider()->get_value(), 10.0) << "the slider opens on the current night";
    EXPECT_EQ(menu->get_cheat_status()->get_text(), "");
    press(menu, "Spawn Nightmare");
    EXPECT_FALSE(menu->showing);
    // Closing has to release the pause too, or the Nightmare would begin in a frozen tree.
    EXPECT_FALSE(tree.is_paused());
    EXPECT_EQ(Services::dimension_manager(&tree)->current_realm(), DimensionManager::NIGHTMARE);

    menu->open_pause();
    press(menu, "Cheats");
    press(menu, "Bring aubrel");
    EXPECT_FALSE(menu->showing);
    EXPECT_TRUE(clock()->aubrel());
}

TEST_F(CheatsTest, WithoutANightClockTheNightCheatsDoNothing) {
    GameMenu* menu = open_cheats();
    ASSERT_NE(menu, nullptr);
    // Takes the clock from the menu but leaves the Survival node in the world, so clock() can
    // still be read to show that nothing moved.
    menu->bind_survival(nullptr);
    int64_t night = clock()->night;
    for (const char* text : {"Next night", "Spawn Nightmare", "Bring aubrel", "Skip to night 1"}) {
        SCOPED_TRACE(text);
        press(menu, text);
        EXPECT_TRUE(menu->showing);
        EXPECT_EQ(menu->get_cheat_status()->get_text(), "");
        EXPECT_FALSE(cheated());
    }
    EXPECT_EQ(clock()->night, night);
    EXPECT_EQ(Services::dimension_manager(&tree)->current_realm(), DimensionManager::FOREST);
    EXPECT_FALSE(clock()->aubrel());
    // The pack and level cheats need no clock.
    int bone = player()->inventory->count(Items::BONE);
    press(menu, "+100 Bone");
    EXPECT_EQ(menu->get_cheat_status()->get_text(), fmt::format("{} Bone in your pack.", bone + 100));
    EXPECT_EQ(player()->inventory->count(Items::BONE), bone + 100);
    EXPECT_TRUE(cheated());
}

TEST_F(CreditsTest, NameEveryPartyAndTheNoticesLieBesideTheGame) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    press(menu, "Credits");
    ASSERT_EQ(menu->get_page(), GameMenu::CREDITS);
    std::vector<String> texts;
    // Collects label texts depth first, parent before children, which gives them in tree order.
    // The function captures itself by reference in order to recurse, so it must not outlive this
    // test.
    std::function<void(Node*)> walk = [&](Node* node) {
        if (auto* label = object_cast<Label>(node)) texts.push_back(label->get_text());
        for (Node* child : node->get_children()) walk(child);
    };
    walk(menu->get_page_node(GameMenu::CREDITS));
    // Builds the whole page in order: the heading, the left and right text of each credit row,
    // then the closing line. Comparing the full lists makes an extra, missing or swapped label
    // fail.
    std::vector<String> expected = {"CREDITS"};
    for (const GameMenu::TextRow& row : GameMenu::CREDIT_ROWS) {
        expected.push_back(row.left);
        expected.push_back(row.right);
    }
    expected.push_back("Full notices are in THIRD_PARTY_NOTICES.txt, beside the game.");
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(String(GameMenu::CREDIT_ROWS[3].left), "Lato typeface");
    press(menu, "Back");
    EXPECT_EQ(menu->get_page(), GameMenu::TITLE);

    // The notices are looked for in the folder of the built executable, so the build has to place
    // the file there; the current working directory plays no part.
    std::filesystem::path notices = std::filesystem::path(QUORVEL_EXECUTABLE).parent_path() / "THIRD_PARTY_NOTICES.txt";
    String text;
    ASSERT_EQ(Files::read_text(notices.string(), text), OK);
    // A plain, case-sensitive substring search: the notices must spell these names exactly as
    // written here.
    for (const char* shipped : {"Lato", "SIL Open Font License", "SDL 2", "libepoxy", "FreeType", "Fontconfig",
                                "OpenAL Soft", "libsndfile", "librsvg", "ENet", "libcurl", "OpenSSL", "{fmt}",
                                "JSON for Modern C++", "stb_image"})
        EXPECT_NE(text.find(shipped), String::npos) << shipped;
}
