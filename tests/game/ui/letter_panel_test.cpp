/*
 * Tests the panel that shows a letter on a paper sheet, at two levels. The plain tests put one
 * panel in an otherwise empty tree and compare its layout, folio line, fade and closing signal
 * with fixed values, moving time on by hand. The world tests start a whole game and use the panel
 * found in it, since what matters there is which screen takes a key first and which one closes
 * another. Letters are opened with show_text(), or in the last test through the session.
 */
#include "game/ui/letter_panel.h"

#include <gtest/gtest.h>

#include "engine/input/input_event_action.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/building/builder.h"
#include "game/network/session.h"
#include "game/quests/quest_pickup.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/ui/journal_paper.h"
#include "game/ui/map_screen.h"
#include "game/world/world.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

class LetterPanelTest : public testing::Test {
protected:
    SceneTree tree;
    LetterPanel* panel = nullptr;
    void SetUp() override {
        // Sized before the panel joins the tree, so it enters at a known screen; at 800 by 720 the
        // full 320 by 340 sheet fits.
        tree.get_root_viewport()->set_size(Vector2(800, 720));
        panel = new LetterPanel();
        tree.get_root()->add_child(panel);
    }
};

// The reader in a whole world in play, fed keys as the devices send them.
class LetterPanelWorldTest : public WorldTest {
protected:
    // Presses and releases one action, then runs a physics step so the world can act on it. The
    // handled flag is read between the two events, so the answer speaks of the press and not of
    // the release.
    bool key(const char* action) {
        tree.push_input(InputEventAction::make(action, true));
        const bool taken = tree.is_input_handled();
        tree.push_input(InputEventAction::make(action, false));
        tree.advance(SceneTree::PHYSICS_STEP);
        return taken;
    }
};

}  // namespace

TEST_F(LetterPanelTest, TheSheetStandsOnTheFloorLineAtTheLeftAndShrinksOnASmallScreen) {
    struct Row {
        Vector2 screen;
        Rect2 sheet;
    };
    // The left edge stays at 44 and the bottom edge 70 above the screen's: 720 - 70 - 340 puts the
    // top at 310. A screen 300 wide leaves 300 - 2 * 44 = 212 for the width. One 300 high has no
    // room for the full height, so the top stops at 12 and 300 - 70 - 12 = 218 remains.
    const Row rows[] = {
        {{800, 720}, {44, 310, 320, 340}},
        {{300, 720}, {44, 310, 212, 340}},
        {{1280, 300}, {44, 12, 320, 218}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen.x);
        EXPECT_EQ(LetterPanel::sheet_rect(row.screen), row.sheet);
        // The same panel is resized row after row; the frame lets its layout follow before the
        // real sheet is compared with the computed one.
        tree.get_root_viewport()->set_size(row.screen);
        tree.advance(1.0 / 60.0);
        EXPECT_EQ(panel->get_sheet()->get_position(), row.sheet.position);
        EXPECT_EQ(panel->get_sheet()->get_size(), row.sheet.size);
    }
}

TEST_F(LetterPanelTest, TheFolioNamesTheLogAfterItsMarkOrTheForestsVoices) {
    struct Row {
        const char* signature;
        const char* folio;
    };
    // What follows "Log #" is kept whole and what stands before it is dropped. The mark needs its
    // capital, so "log #4" counts as no log, just like an empty signature.
    const Row rows[] = {
        {"\u2014 M. Verrow, Log #3", "FIELD NOTES   /   3"},
        {"Log #12 and more", "FIELD NOTES   /   12 and more"},
        {"\u2014 a friend", "VOICES FROM THE FOREST"},
        {"", "VOICES FROM THE FOREST"},
        {"log #4", "VOICES FROM THE FOREST"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.signature);
        EXPECT_EQ(LetterPanel::folio_for(row.signature), row.folio);
    }
}

TEST_F(LetterPanelTest, ShowsALetterReplacesItAndClosesByItsButtonOnce) {
    SignalRecorder signals;
    signals.watch(panel->closed, "closed");
    EXPECT_FALSE(panel->is_visible());
    EXPECT_EQ(panel->get_layer(), 23);
    panel->show_text("The collar", "A note tied to the dog's collar.", "\u2014 M. Verrow, Log #1");
    EXPECT_TRUE(panel->is_open);
    EXPECT_TRUE(panel->is_visible());
    EXPECT_EQ(panel->get_title()->get_text(), "The collar");
    EXPECT_EQ(panel->get_folio()->get_text(), "FIELD NOTES   /   1");
    EXPECT_TRUE(panel->get_signature()->is_visible());
    // No time has passed since show_text(), so the fade must stand at its very start, with the
    // panel already visible.
    EXPECT_EQ(panel->get_root()->get_modulate().a, 0.0f);
    tree.advance(0.1);
    EXPECT_GT(panel->get_root()->get_modulate().a, 0.2f);
    // A second letter replaces the first at once and starts its transition again.
    panel->show_text("Voices", "", "");
    EXPECT_EQ(panel->get_title()->get_text(), "Voices");
    EXPECT_FALSE(panel->get_signature()->is_visible());
    EXPECT_EQ(panel->get_root()->get_modulate().a, 0.0f);
    // Counted from the second show_text(), 0.3 seconds must finish the fade and leave the sheet at
    // full scale.
    tree.advance(0.3);
    EXPECT_EQ(panel->get_root()->get_modulate().a, 1.0f);
    EXPECT_EQ(panel->get_sheet()->get_scale(), Vector2(1, 1));
    EXPECT_EQ(panel->get_close_button()->get_text(), "CLOSE  \u00d7");
    panel->get_close_button()->pressed.emit();
    EXPECT_FALSE(panel->is_open);
    EXPECT_FALSE(panel->is_visible());
    panel->close();
    // One signal for the whole test: replacing the first letter sent none, and neither did close()
    // on a panel already closed.
    EXPECT_EQ(signals.count("closed"), 1u);
}

TEST_F(LetterPanelTest, ThePapersFibresStayOnTheSheet) {
    for (Vector2 size : {Vector2(320, 340), Vector2(212, 100), Vector2(30, 12)}) {
        SCOPED_TRACE(size.x);
        const auto fibres = JournalPaper::fibres(size);
        // The count is the same for every size, even for a sheet of 30 by 12.
        ASSERT_EQ(fibres.size(), 80u);
        for (const auto& [from, to] : fibres) {
            EXPECT_GE(from.x, 0.0f);
            EXPECT_LT(from.x, size.x);
            EXPECT_GE(from.y, 0.0f);
            EXPECT_LT(from.y, size.y);
            EXPECT_EQ(to.y, from.y);
            EXPECT_LE(to.x, std::max(from.x, size.x - 4.0f) + 13.0f);
        }
    }
    // Pins one fibre, 13 long, so that a change in how they are laid out shows even when all of
    // them keep within the bounds above.
    const auto fibres = JournalPaper::fibres(Vector2(320, 340));
    EXPECT_NEAR(fibres[1].first.x, 139.7f, 1e-3f);
    EXPECT_NEAR(fibres[1].first.y, 58.13f, 1e-3f);
    EXPECT_NEAR(fibres[1].second.x, 152.7f, 1e-3f);
}

TEST_F(LetterPanelWorldTest, KeysPutTheLetterAwayBeforeThePlayerOrThePauseMenuSeeThem) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* panel = world->get_node_as<LetterPanel>("LetterPanel");
    ASSERT_NE(panel, nullptr);
    auto* player = world->get_node_as<Player>("Entities/Player");
    auto* menu = world->get_node_as<GameMenu>("GameMenu");
    auto* page = new QuestPickup();
    // key() answers true whether the letter or the world takes the press, so this count is what
    // tells the two apart.
    int taken = 0;
    page->taken.connect([&](Player*) { ++taken; });
    world->get_node("Entities")->add_child(page);
    page->set_global_position(player->get_global_position() + Vector2(20, 0));
    run_seconds(0.1);
    // Without the player's focus on the page, a count of zero after the first key would prove
    // nothing.
    ASSERT_EQ(player->focus.get(), page);

    // F by a pickup with a letter open only closes the letter.
    panel->show_text("A page", "Words.");
    EXPECT_TRUE(key("interact"));
    EXPECT_FALSE(panel->is_open);
    EXPECT_EQ(taken, 0);
    // Escape closes it without opening the pause page.
    panel->show_text("A page", "Words.");
    EXPECT_TRUE(key("pause"));
    EXPECT_FALSE(panel->is_open);
    EXPECT_FALSE(menu->showing);
    panel->show_text("A page", "Words.");
    EXPECT_TRUE(key("ui_cancel"));
    EXPECT_FALSE(panel->is_open);
    // With nothing open the keys reach the world again.
    EXPECT_TRUE(key("interact"));
    EXPECT_EQ(taken, 1);
}

TEST_F(LetterPanelWorldTest, OpeningTheAtlasOrBuildModeClosesTheLetterAndALetterClosesThem) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* panel = world->get_node_as<LetterPanel>("LetterPanel");
    auto* builder = world->get_node_as<Builder>("Builder");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(builder, nullptr);
    panel->show_text("A page", "Words.");
    builder->open();
    EXPECT_TRUE(builder->is_open);
    EXPECT_FALSE(panel->is_open);
    // The other way round: build mode is open now and the letter arrives over it.
    panel->show_text("A page", "Words.");
    EXPECT_TRUE(panel->is_open);
    EXPECT_FALSE(builder->is_open);
    auto* atlas = world->get_node_as<MapScreen>("MapScreen");
    ASSERT_NE(atlas, nullptr);
    // The letter is still open from the step before, so the atlas has something to close.
    atlas->open();
    EXPECT_FALSE(panel->is_open);
}

TEST_F(LetterPanelWorldTest, TheSessionShowsTheLettersAHostSendsInTheWorldsReader) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* panel = world->get_node_as<LetterPanel>("LetterPanel");
    Session* session = Services::session(&tree);
    ASSERT_NE(session, nullptr);
    // The session is handed the world before the letter is sent, and the panel checked below is
    // the one in that world.
    session->world = world;
    session->show_letter("The collar", "Tied with twine.", "\u2014 M. Verrow, Log #4");
    EXPECT_TRUE(panel->is_open);
    EXPECT_EQ(panel->get_title()->get_text(), "The collar");
    EXPECT_EQ(panel->get_body()->get_text(), "Tied with twine.");
    EXPECT_EQ(panel->get_folio()->get_text(), "FIELD NOTES   /   4");
    // Leaves the session with an empty reference instead of the world assigned above.
    session->world = ObjectRef<Node>();
}
