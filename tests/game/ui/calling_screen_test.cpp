/*
 * Presses the calling hall's buttons by emitting their signals and checks the stash pages, the
 * loadout, the name field and the start buttons against the profile. Changes to the profile are
 * gathered and shown at the next frame, so tests call frame() before reading the lists again.
 * Turning a page and refresh_save() take effect without one.
 */
#include "game/ui/calling_screen.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "game/game_scenes.h"
#include "game/items/boons.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "tests/game/ui/calling_screen_fixture.h"

TEST_F(CallingScreenTest, ProfileChangesInOneFrameRebuildOnce) {
    // The hall has already been built during setup, so the test counts from here and not from
    // zero.
    int before = hall->get_refresh_count();
    profile->changed.emit();
    profile->changed.emit();
    profile->changed.emit();
    EXPECT_EQ(hall->get_refresh_count(), before) << "nothing is rebuilt inside the handlers";
    frame();
    EXPECT_EQ(hall->get_refresh_count(), before + 1);
}

TEST_F(CallingScreenTest, TheStashPagesByTenAndClampsThePage) {
    EXPECT_EQ(hall->get_pager_text()->get_text(), "1 / 1");
    EXPECT_TRUE(hall->get_previous_page()->is_disabled());
    EXPECT_TRUE(hall->get_next_page()->is_disabled());
    EXPECT_EQ(hall->get_stash_note()->get_text(),
              "Nothing in the stash yet. Buy perks and offerings from the survival pass.");

    // Ten boons fill a page, so eleven need two and the second holds just owned[10].
    std::vector<StringName> owned = own(11);
    ASSERT_EQ(owned.size(), 11u);
    EXPECT_EQ(hall->get_pager_text()->get_text(), "1 / 2");
    EXPECT_EQ(hall->stash_buttons().size(), 10u);
    hall->get_next_page()->pressed.emit();
    EXPECT_EQ(hall->get_pager_text()->get_text(), "2 / 2");
    EXPECT_EQ(shown_stash(), std::vector<StringName>{owned[10]});
    EXPECT_EQ(hall->get_stash_note()->get_text(), "");

    // Bringing one along leaves ten in the stash: the hall that stood on page 2 shows page 1.
    ASSERT_TRUE(profile->equip(StringName("ranger"), owned[0]));
    frame();
    EXPECT_EQ(hall->get_stash_page(), 0);
    EXPECT_EQ(hall->get_pager_text()->get_text(), "1 / 1");
}

TEST_F(CallingScreenTest, TheLastSpareCopyMovesToTheLoadoutAndBackInStashOrder) {
    std::vector<StringName> owned = own(4);
    hall->stash_buttons()[1]->pressed.emit();
    frame();
    ASSERT_EQ(hall->loadout_buttons().size(), 1u);
    EXPECT_EQ(hall->loadout_buttons()[0]->get_meta(StringName("boon")).to_string_name(), owned[1]);
    // There was a single copy of the boon, so bringing it along takes its button out of the stash;
    // the others keep their order.
    EXPECT_EQ(shown_stash(), (std::vector<StringName>{owned[0], owned[2], owned[3]}));
    hall->loadout_buttons()[0]->pressed.emit();
    frame();
    EXPECT_TRUE(hall->loadout_buttons().empty());
    // The boon returns to its old second place and not to the end of the list.
    EXPECT_EQ(shown_stash(), owned);
}

TEST_F(CallingScreenTest, AFourthBoonIsRefusedWithTheReason) {
    std::vector<StringName> owned = own(4);
    for (int i = 0; i < 3; ++i) {
        // The front button is pressed each time: its boon leaves the stash and the next one moves
        // up. The buttons are fetched again after each frame because the rebuild may replace them.
        hall->stash_buttons()[0]->pressed.emit();
        frame();
    }
    ASSERT_EQ(hall->loadout_buttons().size(), 3u);
    hall->stash_buttons()[0]->pressed.emit();
    frame();
    EXPECT_EQ(hall->loadout_buttons().size(), 3u);
    const String& detail = hall->get_detail()->get_text();
    const String ending = "You can bring only 3. Click one above to leave it behind.";
    // The text may open with something else, so only its ending is compared. The size check comes
    // first because the subtraction would wrap around for a shorter text.
    ASSERT_GE(detail.size(), ending.size());
    EXPECT_EQ(detail.substr(detail.size() - ending.size()), ending);
}

TEST_F(CallingScreenTest, ABlankNameIsPlayerAtOnceAndSavedOnEnter) {
    int saves = 0;
    // The signal stands for a save here: typing must not send it, and Enter must send it exactly
    // once.
    profile->changed.connect([&saves] { ++saves; }, hall);
    LineEdit* name = hall->get_name_field();
    name->set_text("   ");
    // The test sends the signal itself, as typing would, with a name made of three spaces.
    name->text_changed.emit(name->get_text());
    EXPECT_EQ(profile->display_name, "Player");
    EXPECT_EQ(saves, 0) << "typing saves nothing";
    frame();
    EXPECT_NE(hall->get_prestige_line()->get_text().find("Player  /  PRESTIGE 0"), String::npos);
    name->text_submitted.emit(name->get_text());
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(profile->display_name, "Player");
}

TEST_F(CallingScreenTest, ContinueIsHiddenWithoutACheckpointAndBeginWaitsOutASession) {
    EXPECT_FALSE(hall->get_continue_button()->is_visible());
    EXPECT_FALSE(hall->get_begin_button()->is_disabled());
    Services::session(&tree)->active = true;
    // The session flag is set directly, so the hall is told to look again; the Begin button
    // follows without a frame.
    hall->refresh_save();
    EXPECT_TRUE(hall->get_begin_button()->is_disabled());
    EXPECT_FALSE(hall->get_continue_button()->is_visible());
    Services::session(&tree)->active = false;
}
