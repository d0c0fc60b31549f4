// The menu layer over the real world in a real window: every page at three window sizes, saved for a person
// to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "game/game_scenes.h"
#include "game/items/boons.h"
#include "game/network/session.h"
#include "game/services/profile.h"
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

std::string shot_name(const char* page, Size s) {
    return std::string(page) + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

// Opens a window of `size` on the real world behind its menu, and runs `draw` with a saver that settles
// the page past every fade and saves it as `<page><w>x<h>.png`.
using PageSaver = std::function<bool(const char* page)>;
int with_menu(Size size, const std::function<int(World*, GameMenu*, const PageSaver&)>& draw) {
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
    PageSaver settle_and_save = [&](const char* page) {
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
    return draw(world, menu, settle_and_save);
}

// The shown button of `node` with this caption, depth first.
Button* shown_button(Node* node, const String& text) {
    if (auto* control = object_cast<Control>(node); control && !control->is_visible()) return nullptr;
    if (auto* button = object_cast<Button>(node); button && button->get_text() == text) return button;
    for (Node* child : node->get_children())
        if (Button* found = shown_button(child, text)) return found;
    return nullptr;
}

int draw_menu_pages(World* world, GameMenu* menu, const PageSaver& settle_and_save) {
    if (!settle_and_save("title_")) return 5;
    menu->get_hall()->calling = StringName("cleric");
    // PLAY, as the player presses it.
    Button* play = shown_button(menu, "PLAY");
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

// Presses the shown button with this caption, then settles and saves the page it leads to.
bool press_and_save(GameMenu* menu, const char* text, const char* page, const PageSaver& settle_and_save) {
    Button* button = shown_button(menu, text);
    if (!button) return false;
    button->pressed.emit();
    return settle_and_save(page);
}

int draw_secondary_pages(World* world, GameMenu* menu, const PageSaver& settle_and_save) {
    if (!press_and_save(menu, "Settings", "settings_", settle_and_save)) return 5;
    if (!press_and_save(menu, "Controls", "controls_", settle_and_save)) return 5;
    if (!shown_button(menu, "Back")) return 6;
    shown_button(menu, "Back")->pressed.emit();
    if (!press_and_save(menu, "Credits", "credits_", settle_and_save)) return 5;
    shown_button(menu, "Back")->pressed.emit();
    // Into a run, then its pause page and its cheats.
    if (!shown_button(menu, "PLAY")) return 6;
    shown_button(menu, "PLAY")->pressed.emit();
    if (!press_and_save(menu, "BEGIN EXPEDITION", "", [](const char*) { return true; })) return 6;
    menu->open_pause();
    if (!settle_and_save("pause_solo_")) return 5;
    world->get_node_as<Survival>("Survival")->skip_to(4);
    if (!press_and_save(menu, "Cheats", "cheats_", settle_and_save)) return 5;
    menu->close();
    // The co-op form is chosen when a layer is made during a co-op run.
    Services::session(world->get_tree())->playing = true;
    auto* co_op = new GameMenu();
    world->add_child(co_op);
    co_op->open_pause();
    if (!settle_and_save("pause_coop_")) return 5;
    return 0;
}

// The hall's survival pass with one offer left on the last page of a prestige, then that offer bought:
// the page turns, the fifth prestige is reached and the tier show plays over the hall.
int draw_pass_tier(World*, GameMenu* menu, const PageSaver& settle_and_save) {
    Profile* profile = Services::profile(menu->get_tree());
    if (!profile) return 6;
    profile->persistent = false;
    const StringName ranger("ranger");
    Profile::Record& record = profile->calling(ranger);
    record.pages = 24;
    record.points = 7;
    record.page.clear();
    for (const auto& [id, row] : Boons::DATA) {
        if (record.page.size() == Profile::PAGE_SIZE) break;
        if (!row.calling.empty() && row.calling != ranger) continue;
        record.page.push_back({id, Boons::cost(id), record.page.size() < Profile::PAGE_SIZE - 1});
    }
    menu->get_hall()->calling = ranger;
    if (!press_and_save(menu, "PLAY", "pass_", settle_and_save)) return 5;
    std::vector<Button*> offers = menu->get_hall()->offer_buttons();
    if (offers.size() != Profile::PAGE_SIZE) return 6;
    offers.back()->pressed.emit();
    if (!settle_and_save("pass_tier_")) return 5;
    return 0;
}

void check_shots(const std::function<int(World*, GameMenu*, const PageSaver&)>& draw,
                 std::initializer_list<const char*> shots) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    for (Size size : SIZES) {
        SCOPED_TRACE(shot_name("", size));
        for (const char* page : shots) std::remove(shot_name(page, size).c_str());
        std::string why;
        int code = run_windowed_child([size, &draw] { return with_menu(size, draw); }, why);
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed";
        for (const char* page : shots) {
            Image shot;
            ASSERT_EQ(shot.load_png(shot_name(page, size)), OK) << page;
            EXPECT_EQ(shot.get_width(), size.w);
            EXPECT_EQ(shot.get_height(), size.h);
            std::printf("the menu's page: %s\n", std::filesystem::absolute(shot_name(page, size)).c_str());
        }
    }
}

}  // namespace

TEST(GameMenuWindow, TheTitleHallAndEndPagesFitEveryWindowSize) {
    check_shots(draw_menu_pages, {"title_", "hall_", "end_won_", "end_lost_"});
}

TEST(GameMenuWindow, TheHallsPassAndItsTierShowFitEveryWindowSize) {
    check_shots(draw_pass_tier, {"pass_", "pass_tier_"});
}

TEST(GameMenuWindow, TheSettingsCreditsPauseAndCheatsPagesFitEveryWindowSize) {
    check_shots(draw_secondary_pages,
                {"settings_", "controls_", "credits_", "pause_solo_", "cheats_", "pause_coop_"});
}
