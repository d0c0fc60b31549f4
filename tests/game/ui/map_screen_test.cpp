#include "game/ui/map_screen.h"

#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/input/input_event_action.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/render/system_font.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "game/actors/player.h"
#include "game/building/builder.h"
#include "game/ui/game_menu.h"
#include "game/ui/map_view.h"
#include "game/world/world_map.h"
#include "tests/game/world/world_fixture.h"

namespace {

// A run already playing, with the world's own atlas screen, build mode and menu, driven by the keys.
class MapScreenTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        Clock::use_manual(1'000'000'000);
        tree.get_root_viewport()->set_size(Vector2(1280, 720));
        world = start_playing();
        ASSERT_NE(world, nullptr);
        screen = world->get_node_as<MapScreen>("MapScreen");
        builder = world->get_node_as<Builder>("Builder");
        menu = world->get_node_as<GameMenu>("GameMenu");
        atlas = world->get_node_as<WorldMap>("WorldMap");
        player = world->get_node_as<Player>("Entities/Player");
        ASSERT_TRUE(screen && builder && menu && atlas && player);
    }
    // An action pressed and released; answers whether something took the press.
    bool key(const char* action) {
        tree.push_input(InputEventAction::make(action, true));
        const bool taken = tree.is_input_handled();
        tree.push_input(InputEventAction::make(action, false));
        tree.advance(SceneTree::PHYSICS_STEP);
        return taken;
    }

    World* world = nullptr;
    MapScreen* screen = nullptr;
    Builder* builder = nullptr;
    GameMenu* menu = nullptr;
    WorldMap* atlas = nullptr;
    Player* player = nullptr;
};

}  // namespace

TEST(MapScreenTexts, TheGridSquareIsTheWholeMapsLabelOfThePlace) {
    struct Row {
        Vector2 world;
        const char* square;
    };
    const Row rows[] = {
        {Vector2(0, 0), "I · 06"},        {Vector2(-4096, -2688), "A · 01"},
        {Vector2(4095, 2687), "P · 11"},  {Vector2(4096, 2688), "P · 11"},
        {Vector2(-3585, 0), "A · 06"},    {Vector2(-3584, -2176), "B · 02"},
        {Vector2(9000, -9000), "P · 01"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.square);
        EXPECT_EQ(MapScreen::grid_square(r.world), String("GRID  ") + r.square + "\nNORTH IS ALWAYS UP");
    }
    struct Share {
        double share;
        const char* text;
    };
    for (const Share& s :
         {Share{0.0, "0% explored"}, Share{0.334, "33% explored"}, Share{0.335, "34% explored"},
          Share{0.996, "100% explored"}, Share{1.0, "100% explored"}})
        EXPECT_EQ(MapScreen::survey_text(s.share), s.text);
}

TEST(MapScreenTexts, TheTitlesSerifIsAFamilyReallyInstalled) {
    // Fontconfig answers any family with some face; a family nobody has must not count as found.
    EXPECT_TRUE(SystemFont::find_installed("Quorvel Unknown Serif").empty());
    EXPECT_FALSE(SystemFont::find_file("Quorvel Unknown Serif").empty());
    // The set-up installs DejaVu Serif, so one of the three is always there.
    const String file = MapScreen::serif_file();
    ASSERT_FALSE(file.empty());
    bool listed = false;
    for (const char* family : MapScreen::SERIF_FAMILIES)
        listed = listed || SystemFont::find_installed(family) == file;
    EXPECT_TRUE(listed);
    // The first of the three that is there wins.
    for (const char* family : MapScreen::SERIF_FAMILIES) {
        const String installed = SystemFont::find_installed(family);
        if (installed.empty()) continue;
        EXPECT_EQ(file, installed) << family;
        break;
    }
}

TEST_F(MapScreenTest, TheMapKeyOpensAndClosesTheAtlasAndLocksThePlayerMeanwhile) {
    EXPECT_EQ(screen->get_layer(), MapScreen::LAYER);
    EXPECT_FALSE(screen->is_visible());
    EXPECT_TRUE(screen->view->whole);
    EXPECT_TRUE(screen->view->label_markers);
    EXPECT_TRUE(screen->view->is_clickable());
    EXPECT_EQ(screen->view->get_map(), atlas);
    EXPECT_EQ(screen->view->get_player(), player);

    EXPECT_TRUE(key("map"));
    EXPECT_TRUE(screen->is_open);
    EXPECT_TRUE(screen->is_visible());
    EXPECT_TRUE(player->is_controls_locked());
    EXPECT_TRUE(player->is_busy());
    EXPECT_EQ(screen->get_survey_label()->get_text(), MapScreen::survey_text(atlas->explored_share()));
    EXPECT_DOUBLE_EQ(screen->get_survey_bar()->get_value(), atlas->explored_share() * 100.0);
    EXPECT_EQ(screen->get_grid_label()->get_text(), MapScreen::grid_square(player->get_global_position()));
    EXPECT_FALSE(menu->showing);
    // It fades in over a fifth of a second, and the close button has the focus.
    EXPECT_LT(screen->get_screen()->get_modulate().a, 1.0f);
    run_seconds(0.25);
    EXPECT_FLOAT_EQ(screen->get_screen()->get_modulate().a, 1.0f);
    EXPECT_TRUE(screen->get_close_button()->has_focus());

    // The grid square follows the player while the atlas shows, and the survey each reveal.
    player->set_global_position(Vector2(-3000, -2000));
    run_seconds(0.1);
    EXPECT_EQ(screen->get_grid_label()->get_text(), MapScreen::grid_square(Vector2(-3000, -2000)));
    EXPECT_EQ(screen->get_survey_label()->get_text(), MapScreen::survey_text(atlas->explored_share()));

    EXPECT_TRUE(key("map"));
    EXPECT_FALSE(screen->is_open);
    EXPECT_FALSE(screen->is_visible());
    EXPECT_FALSE(player->is_controls_locked());
    EXPECT_FALSE(player->is_busy());

    // The close button and the cancel key close it as well; the game never paused.
    for (const char* way : {"button", "ui_cancel"}) {
        SCOPED_TRACE(way);
        screen->open();
        ASSERT_TRUE(screen->is_open);
        if (String(way) == "button")
            screen->get_close_button()->pressed.emit();
        else
            EXPECT_TRUE(key(way));
        EXPECT_FALSE(screen->is_open);
        EXPECT_FALSE(tree.is_paused());
    }
    EXPECT_FALSE(key("ui_cancel")) << "a closed atlas leaves the key alone";
}

TEST_F(MapScreenTest, PauseWithTheAtlasOpenClosesOnlyTheAtlas) {
    ASSERT_TRUE(key("map"));
    EXPECT_TRUE(key("pause"));
    EXPECT_FALSE(screen->is_open);
    EXPECT_FALSE(menu->showing);
    EXPECT_FALSE(tree.is_paused());
    EXPECT_TRUE(key("pause"));
    EXPECT_TRUE(menu->showing);
    EXPECT_EQ(menu->get_page(), GameMenu::PAUSE);
    EXPECT_FALSE(screen->is_open);
}

TEST_F(MapScreenTest, TheFallenCannotOpenTheAtlas) {
    player->dead = true;
    key("map");
    EXPECT_FALSE(screen->is_open);
    EXPECT_FALSE(screen->is_visible());
    EXPECT_FALSE(player->is_controls_locked());
}

TEST_F(MapScreenTest, BuildModeAndTheAtlasCloseEachOther) {
    // Build mode opening over the atlas closes it; the player stays busy building.
    ASSERT_TRUE(key("map"));
    ASSERT_TRUE(key("build_menu"));
    EXPECT_TRUE(builder->is_open);
    EXPECT_FALSE(screen->is_open);
    EXPECT_FALSE(player->is_controls_locked());
    EXPECT_TRUE(player->is_busy());
    // A later close of the closed atlas changes nothing.
    screen->close();
    EXPECT_TRUE(builder->is_open);
    EXPECT_TRUE(player->is_busy());

    // The atlas opening over build mode closes build mode and keeps the player locked and busy.
    ASSERT_TRUE(key("map"));
    EXPECT_TRUE(screen->is_open);
    EXPECT_FALSE(builder->is_open);
    EXPECT_TRUE(player->is_controls_locked());
    EXPECT_TRUE(player->is_busy());
    ASSERT_TRUE(key("map"));
    EXPECT_FALSE(player->is_busy());
}

TEST_F(MapScreenTest, TheSidebarShowsOnlyWhereTheWindowHasRoomForIt) {
    Viewport* window = tree.get_root_viewport();
    struct Row {
        Vector2 size;
        bool sidebar;
    };
    const Row rows[] = {{Vector2(1280, 720), true},  {Vector2(960, 540), false}, {Vector2(949, 700), false},
                        {Vector2(1000, 649), false}, {Vector2(950, 650), true},  {Vector2(1920, 1080), true}};
    screen->open();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.size.x) + " x " + std::to_string(r.size.y));
        window->set_size(r.size);
        tree.advance(SceneTree::PHYSICS_STEP);
        EXPECT_EQ(screen->get_sidebar()->is_visible(), r.sidebar);
        // Without the sidebar the map takes the panel's width.
        const float room = screen->view->get_global_rect().end().x;
        if (!r.sidebar) {
            EXPECT_GT(room, r.size.x - MapScreen::PANEL_INSET - 50.0f);
        }
    }
}

TEST_F(MapScreenTest, AClickOnTheOpenAtlasPingsAndTheMinimapWaitsWhileThePlayerIsHeld) {
    screen->open();
    tree.advance(SceneTree::PHYSICS_STEP);
    const Rect2 area = screen->view->_whole_area();
    const Vector2 centre = screen->view->get_global_position() + area.get_center();
    tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, centre));
    tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, centre));
    ASSERT_EQ(atlas->pings.size(), 1u);
    EXPECT_NEAR(atlas->pings[0].position.x, 0.0f, 0.1f);
    EXPECT_NEAR(atlas->pings[0].position.y, 0.0f, 0.1f);

    // A minimap over the world: while the atlas holds the player, or a solo pause page the game, its
    // disc places no ping; once both let go it does.
    auto* hud = new CanvasLayer();
    world->add_child(hud);
    auto* minimap = new MapView();
    minimap->bind(atlas, player);
    minimap->set_clickable(true);
    hud->add_child(minimap);
    minimap->set_position(Vector2(1086, 70));
    minimap->set_size(Vector2(194, 194));
    const Vector2 disc(1086 + 97, 70 + 97);
    auto click_disc = [&] {
        Clock::advance_manual(1'000'000);
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, disc));
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, disc));
        tree.advance(SceneTree::PHYSICS_STEP);
        return atlas->pings.size();
    };
    EXPECT_EQ(click_disc(), 1u);
    screen->close();
    ASSERT_TRUE(key("pause"));
    ASSERT_TRUE(tree.is_paused());
    EXPECT_EQ(click_disc(), 1u);
    menu->close();
    EXPECT_EQ(click_disc(), 2u);
    EXPECT_NEAR(atlas->pings.back().position.x, player->get_global_position().x, 0.01f);
}
