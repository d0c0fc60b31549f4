// The menu layer over the real world in a real window: the title, the calling hall and both end pages at
// three window sizes, saved for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"
#include "game/ui/game_menu.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

struct Size {
    int w, h;
};
const Size SIZES[] = {{1280, 720}, {960, 540}, {1920, 1080}};
const char* const SHOTS[] = {"title_", "hall_", "end_won_", "end_lost_"};

std::string shot_name(const char* page, Size s) {
    return std::string(page) + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

int draw_menu_pages(Size size) {
    CanvasWindow window;
    if (int failed = window.open("quorvel menu", size.w, size.h)) return failed;
    register_game_scenes();
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(size.w, size.h));
    Services::install(tree);
    if (tree.change_scene(World::SCENE) != OK) return 3;
    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    auto* world = dynamic_cast<World*>(tree.get_current_scene());
    auto* menu = world ? world->get_node_as<GameMenu>("GameMenu") : nullptr;
    if (!menu) return 4;
    auto settle_and_save = [&](const char* page) {
        // Past every fade, with the layout settled.
        for (int frame = 0; frame < 30; ++frame) {
            tree.advance(SceneTree::PHYSICS_STEP);
            renderer.render(window.backend);
            window.display.swap_buffers();
        }
        renderer.render(window.backend);
        std::shared_ptr<Image> shot = window.backend.read_pixels(size.w, size.h);
        window.display.swap_buffers();
        return shot->save_png(shot_name(page, size)) == OK;
    };
    if (!settle_and_save("title_")) return 5;
    menu->get_hall()->calling = StringName("cleric");
    // PLAY, as the player presses it.
    Button* play = nullptr;
    for (Node* child : menu->get_page_node(GameMenu::TITLE)->get_children())
        if (auto* b = object_cast<Button>(child); b && b->get_text() == "PLAY") play = b;
    if (!play) return 6;
    play->pressed.emit();
    if (!settle_and_save("hall_")) return 5;
    auto* clock = world->get_node_as<Survival>("Survival");
    clock->night = 29;
    clock->nightmares_defeated = 6;
    menu->show_end(true, "The dawn after the last night has broken.", clock);
    if (!settle_and_save("end_won_")) return 5;
    clock->night = 7;
    clock->nightmares_defeated = 2;
    menu->show_end(false, "The fire went out.", clock);
    if (!settle_and_save("end_lost_")) return 5;
    return 0;
}

}  // namespace

TEST(GameMenuWindow, TheTitleHallAndEndPagesFitEveryWindowSize) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    for (Size size : SIZES) {
        SCOPED_TRACE(shot_name("", size));
        for (const char* page : SHOTS) std::remove(shot_name(page, size).c_str());
        std::string why;
        int code = run_windowed_child([size] { return draw_menu_pages(size); }, why);
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed";
        for (const char* page : SHOTS) {
            Image shot;
            ASSERT_EQ(shot.load_png(shot_name(page, size)), OK) << page;
            EXPECT_EQ(shot.get_width(), size.w);
            EXPECT_EQ(shot.get_height(), size.h);
            std::printf("the menu's page: %s\n", std::filesystem::absolute(shot_name(page, size)).c_str());
        }
    }
}
