// The settings page over the real world and the real settings service, whose file lives in the test's own
// data folder.
#include <gtest/gtest.h>

#include "engine/audio/audio_server.h"
#include "engine/io/file_faults.h"
#include "engine/io/files.h"
#include "engine/ui/box_container.h"
#include "engine/ui/check_box.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/slider.h"
#include "game/services/services.h"
#include "game/services/settings.h"
#include "game/world/survival.h"
#include "tests/game/ui/game_menu_fixture.h"

namespace {

// Each lookup goes by path from the row's node name, so a test names a row as the player reads it
// ("Master volume") and gets the node the menu holds at that moment. Nothing is cached, which
// matters once a test swaps the world and its menu.
class SettingsPageTest : public GameMenuTest {
protected:
    HSlider* slider(GameMenu* menu, const char* row) {
        return menu->get_settings_list()->get_node_as<HSlider>(String(row) + "/Slider");
    }
    Label* readout(GameMenu* menu, const char* row) {
        return menu->get_settings_list()->get_node_as<Label>(String(row) + "/Readout");
    }
    CheckButton* toggle(GameMenu* menu, const char* row) {
        return menu->get_settings_list()->get_node_as<CheckButton>(String(row) + "/Switch");
    }
    // Asks for the minimum size the page's content needs, not the size it was laid out with, so a
    // tab that needed more or less room would change this number.
    float page_height(GameMenu* menu) {
        return menu->get_page_node(GameMenu::SETTINGS)->get_combined_minimum_size().y;
    }
    // From the title into a run, then its pause page.
    void pause_a_run(GameMenu* menu) {
        press(menu, "PLAY");
        press(menu, "BEGIN EXPEDITION");
        // A fatal assertion in a helper returns from the helper alone; the test that called it
        // runs on to its next line.
        ASSERT_TRUE(key("pause"));
        ASSERT_EQ(menu->get_page(), GameMenu::PAUSE);
    }
};

String settings_file() {
    return Files::user_path(Settings::PATH);
}

// The read is checked with EXPECT because a fatal assertion needs a void function; after a failed
// read the test is marked failed and goes on with whatever `text` holds.
String settings_text() {
    String text;
    EXPECT_EQ(Files::read_text(settings_file(), text), OK);
    return text;
}

}  // namespace

// The page can be opened from the title and from the pause page, and it must lead back to the one
// that opened it, whether it is left by the button or by a key.
TEST_F(SettingsPageTest, BackAndTheKeysReturnToTheHomePage) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    click(menu, "Settings");
    ASSERT_EQ(menu->get_page(), GameMenu::SETTINGS);
    EXPECT_TRUE(key("ui_cancel"));
    EXPECT_EQ(menu->get_page(), GameMenu::TITLE);
    click(menu, "Settings");
    click(menu, "Back");
    EXPECT_EQ(menu->get_page(), GameMenu::TITLE);

    pause_a_run(menu);
    click(menu, "Settings");
    ASSERT_EQ(menu->get_page(), GameMenu::SETTINGS);
    click(menu, "Back");
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
    press(menu, "Settings");
    // Pressed here, the pause key goes one page back and does not resume the run, hence the check
    // that the tree is still paused.
    EXPECT_TRUE(key("pause"));
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
    EXPECT_TRUE(tree.is_paused());
}

TEST_F(SettingsPageTest, TabsKeepThePageHeightAndTheLastTabStaysUntilAReload) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    press(menu, "Settings");
    EXPECT_EQ(menu->get_settings_tab(), GameMenu::SETTINGS_LIST);
    EXPECT_TRUE(menu->get_settings_list()->is_visible());
    EXPECT_FALSE(menu->get_controls_table()->is_visible());
    // The height with the list showing is the reference; the page must ask for the same height
    // with the controls table in its place, or it would jump at each change of tab.
    float height = page_height(menu);
    EXPECT_GT(height, 0.0f);

    click(menu, "Controls");
    EXPECT_EQ(menu->get_settings_tab(), GameMenu::CONTROLS_TABLE);
    EXPECT_FALSE(menu->get_settings_list()->is_visible());
    EXPECT_TRUE(menu->get_controls_table()->is_visible());
    EXPECT_FLOAT_EQ(page_height(menu), height);
    press(menu, "Back");
    press(menu, "Settings");
    EXPECT_EQ(menu->get_settings_tab(), GameMenu::CONTROLS_TABLE) << "the tab chosen last";
    EXPECT_TRUE(menu->get_controls_table()->is_visible());
    // The page is already open here, so the same text now finds the tab: this press goes back to
    // the list, where the press before it opened the page.
    press(menu, "Settings");
    EXPECT_FLOAT_EQ(page_height(menu), height);
    EXPECT_EQ(menu->get_settings_tab(), GameMenu::SETTINGS_LIST);
    // Leaves the controls tab chosen, so that finding the list after the reload can't be a
    // leftover of the last choice.
    press(menu, "Controls");

    // A new world opens the page on the list again, showing what the settings hold then.
    slider(menu, "Master volume")->set_value(0.3);
    // The end page is the way to "Main menu" here, whose press swaps the world for a new one.
    menu->show_end(false, "Lost.", world->get_node_as<Survival>("Survival"));
    press(menu, "Main menu");
    // The new scene is in place after one step. The old world and menu pointers belong to the
    // former scene, so both are fetched again before use.
    tree.advance(SceneTree::PHYSICS_STEP);
    world = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(world, nullptr);
    menu = world->get_node_as<GameMenu>("GameMenu");
    press(menu, "Settings");
    EXPECT_EQ(menu->get_settings_tab(), GameMenu::SETTINGS_LIST);
    // The value was set on the old menu's slider, so the new menu can have it only through the
    // settings service, which outlives the world.
    EXPECT_DOUBLE_EQ(slider(menu, "Master volume")->get_value(), 0.3);
    EXPECT_EQ(readout(menu, "Master volume")->get_text(), "30%");
}

TEST_F(SettingsPageTest, TheControlsTableShowsEveryBindingAsWritten) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    // The grid is a flat list of labels, left cell then right cell, row after row: 36 children are
    // 18 rows, and row 6 has its labels at children 12 and 13.
    Node* grid = menu->get_controls_table()->get_child(0);
    ASSERT_EQ(grid->get_child_count(), 36);
    for (size_t row = 0; row < GameMenu::CONTROLS.size(); ++row) {
        EXPECT_EQ(object_cast<Label>(grid->get_child(2 * row))->get_text(), GameMenu::CONTROLS[row].left);
        EXPECT_EQ(object_cast<Label>(grid->get_child(2 * row + 1))->get_text(), GameMenu::CONTROLS[row].right);
    }
    // The loop compares the table with the very array it is built from and would pass whatever the
    // array said. These lines pin some of the wording itself, en dashes included.
    EXPECT_EQ(String(GameMenu::CONTROLS[6].right), "1 \u2013 6 or click it  /  LB or RB to choose, then Y");
    EXPECT_EQ(String(GameMenu::CONTROLS[12].right), "1 \u2013 8 or Q  /  LB");
    EXPECT_EQ(String(GameMenu::CONTROLS[14].left), "Build  (hold and drag for a line)");
}

TEST_F(SettingsPageTest, BuildingWritesNothingAndEachStepAppliesAndWritesOnce) {
    // Both values are written to the file before the load, so the page has something to show that
    // it could not have made up by itself.
    ASSERT_EQ(Files::write_text(settings_file(), "[audio]\nmaster=0.5\n[controls]\naim_arrows=true\n"), OK);
    Settings* settings = Services::settings(&tree);
    settings->load();
    // Taken after the load, so a difference later on can come only from building the page; the
    // counter below is likewise connected too late to count the load.
    String before = settings_text();
    int applied = 0;
    settings->changed.connect([&applied] { ++applied; }, settings);
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    // Putting the loaded values into sliders and switches must not pass for a change by the
    // player, which would emit `changed` and write the file on each opening.
    EXPECT_EQ(settings_text(), before) << "building the page commits nothing";
    EXPECT_EQ(applied, 0);
    EXPECT_DOUBLE_EQ(slider(menu, "Master volume")->get_value(), 0.5);
    EXPECT_EQ(readout(menu, "Master volume")->get_text(), "50%");
    EXPECT_TRUE(toggle(menu, "Skill shot aim arrows")->is_pressed());
    EXPECT_FALSE(toggle(menu, "Fullscreen")->is_pressed());

    press(menu, "Settings");
    // Nothing else writes a file while the page shows.
    int writes = FileFaults::count(FileFaults::OPEN_WRITE);
    // No frame runs between this line and the checks, so the signal and the write must both happen
    // before set_value returns. The counts are compared with `writes` because the setup has
    // already opened files.
    slider(menu, "Master volume")->set_value(0.55);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(FileFaults::count(FileFaults::OPEN_WRITE), writes + 1);
    EXPECT_DOUBLE_EQ(settings->master_volume, 0.55);
    EXPECT_NE(settings_text().find("master=0.55"), String::npos);

    // A switch follows the same rule as a slider: one change, one signal, one write, which brings
    // both totals to two.
    toggle(menu, "Skill shot aim arrows")->set_pressed(false);
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(FileFaults::count(FileFaults::OPEN_WRITE), writes + 2);
    EXPECT_FALSE(settings->aim_arrows);
    press(menu, "Back");
    EXPECT_EQ(FileFaults::count(FileFaults::OPEN_WRITE), writes + 2) << "leaving writes nothing more";
}

TEST_F(SettingsPageTest, ReadoutsShowWholePercentsAndZeroSilencesItsBus) {
    GameMenu* menu = open_world();
    ASSERT_NE(menu, nullptr);
    struct Row {
        double value;
        const char* text;
    };
    // The last row falls between two steps of the slider: 0.33 settles on 0.35, and the readout
    // shows the settled value, not the one passed in.
    const Row rows[] = {{0.0, "0%"}, {0.05, "5%"}, {0.85, "85%"}, {1.0, "100%"}, {0.33, "35%"}};
    for (const char* name : {"Master volume", "Effects volume", "Screen shake"})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(name) + " " + r.text);
            slider(menu, name)->set_value(r.value);
            EXPECT_EQ(readout(menu, name)->get_text(), r.text);
        }
    AudioServer* audio = AudioServer::get_singleton();
    // Zero volume has no finite value in decibels, since the logarithm of 0 is minus infinity, so
    // silence is set as -80 dB.
    slider(menu, "Effects volume")->set_value(0.0);
    EXPECT_FLOAT_EQ(audio->get_bus_volume_db(audio->get_bus_index(Settings::EFFECTS_BUS)), -80.0f);
    slider(menu, "Master volume")->set_value(0.0);
    EXPECT_FLOAT_EQ(audio->get_bus_volume_db(0), -80.0f);
    // The loop ended with 0.33 on this slider, so the setting must hold the settled 0.35 as well.
    EXPECT_DOUBLE_EQ(Services::settings(&tree)->screen_shake, 0.35);
}
