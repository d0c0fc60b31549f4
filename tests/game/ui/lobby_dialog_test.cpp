// The menu layer's lobby dialog over the calling hall, driven as a user drives it: opening from "Play
// online" with the hall's calling chosen, Esc ending the lobby it opened, the menu's own closing, a window
// close request, the shade that takes the pointer, and a window too small for the dialog.

#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/viewport.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/scroll_container.h"
#include "game/items/player_class.h"
#include "game/network/lobby_panel.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"
#include "tests/game/network/in_process_transport.h"
#include "tests/game/ui/game_menu_fixture.h"

namespace {

class LobbyDialogTest : public GameMenuTest {
protected:
    // The hall's "Play online" pressed on the title's world; the lobby's sessions stay inside the process.
    GameMenu* open_lobby(const StringName& calling) {
        GameMenu* menu = open_world();
        if (!menu) return nullptr;
        session = Services::session(&tree);
        session->transport_factory = in_process_transport(std::make_shared<InProcessNetwork>());
        press(menu, "PLAY");
        menu->get_hall()->show_calling(calling);
        press(menu, "Play online");
        return menu;
    }
    // Hosts a LAN lobby from the dialog's page.
    void host_lan(GameMenu* menu) {
        LobbyPanel* page = menu->get_lobby_page();
        page->mode->select(LobbyPanel::DIRECT);
        page->mode->item_selected.emit(LobbyPanel::DIRECT);
        page->host_button->pressed.emit();
        ASSERT_TRUE(session->active);
    }

    Session* session = nullptr;
};

}  // namespace

TEST_F(LobbyDialogTest, OpeningChoosesTheHallsCallingOrTheFirst) {
    GameMenu* menu = open_lobby(PlayerClass::BERSERKER);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->get_lobby_dialog()->is_visible());
    EXPECT_EQ(menu->get_page(), GameMenu::CALLINGS) << "the hall stays under the dialog";
    LobbyPanel* page = menu->get_lobby_page();
    EXPECT_EQ(PlayerClass::ORDER[static_cast<size_t>(page->role->get_selected())], PlayerClass::BERSERKER);
    EXPECT_TRUE(key("ui_cancel"));
    EXPECT_FALSE(menu->get_lobby_dialog()->is_visible());
    EXPECT_EQ(menu->get_page(), GameMenu::CALLINGS) << "Esc closed only the dialog";

    page->role->select(4);
    menu->get_hall()->calling = StringName("nobody");
    press(menu, "Play online");
    EXPECT_EQ(page->role->get_selected(), 0);
}

TEST_F(LobbyDialogTest, EscEndsTheOpenLobbyAndTheHallMayBeginAgain) {
    GameMenu* menu = open_lobby(PlayerClass::RANGER);
    ASSERT_NE(menu, nullptr);
    host_lan(menu);
    Button* begin = menu->get_hall()->get_begin_button();
    menu->get_hall()->refresh_save();
    EXPECT_TRUE(begin->is_disabled()) << "no solo run while a lobby is open";
    // The shade takes the pointer: a click where the hall's BEGIN lies begins nothing.
    click(menu, "BEGIN EXPEDITION");
    EXPECT_EQ(menu->get_page(), GameMenu::CALLINGS);
    EXPECT_TRUE(menu->showing);

    EXPECT_TRUE(key("pause"));
    EXPECT_FALSE(session->active);
    EXPECT_FALSE(menu->get_lobby_dialog()->is_visible());
    EXPECT_FALSE(begin->is_disabled());
    EXPECT_TRUE(menu->showing);
}

TEST_F(LobbyDialogTest, TheMenusClosingHidesTheDialogAndEndsNothing) {
    GameMenu* menu = open_lobby(PlayerClass::RANGER);
    ASSERT_NE(menu, nullptr);
    host_lan(menu);
    menu->close();
    EXPECT_FALSE(menu->get_lobby_dialog()->is_visible());
    EXPECT_TRUE(session->active);
    session->disconnect_session();
}

TEST_F(LobbyDialogTest, AWindowCloseRequestWhileItShowsQuitsAtOnce) {
    GameMenu* menu = open_lobby(PlayerClass::RANGER);
    ASSERT_NE(menu, nullptr);
    tree.request_close();
    EXPECT_TRUE(tree.is_quit_requested());
}

TEST_F(LobbyDialogTest, OnASmallWindowTheScrollingAreaShrinksToFitAndKeepsItsLeastSizeElsewhere) {
    GameMenu* menu = open_lobby(PlayerClass::RANGER);
    ASSERT_NE(menu, nullptr);
    ScrollContainer* area = menu->get_lobby_area();
    struct Case {
        Vector2 window;
        bool shrinks;
    };
    for (const Case& c : {Case{{1280, 720}, false}, Case{{960, 540}, true}, Case{{1920, 1080}, false}}) {
        SCOPED_TRACE(c.window.y);
        tree.get_root_viewport()->set_size(c.window);
        for (int i = 0; i < 3; ++i) tree.advance(SceneTree::PHYSICS_STEP);
        const auto* panel = object_cast<Control>(area->get_parent());
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(Rect2(Vector2(), c.window).encloses(panel->get_global_rect())) << "the panel lies inside the window";
        EXPECT_GE(area->get_size().x, GameMenu::LOBBY_AREA.x);
        if (c.shrinks)
            EXPECT_LT(area->get_size().y, GameMenu::LOBBY_AREA.y);
        else
            EXPECT_GE(area->get_size().y, GameMenu::LOBBY_AREA.y);
        EXPECT_FALSE(area->get_h_scroll_bar()->is_visible()) << "the area never scrolls sideways";
    }
}
