// The heads-up display over a real run in a real window at three sizes: a night by the fire with a toast
// and the player's name plate, and the Nightmare with the count of the wave, the Entity's warning and the
// violet vignette. Saved beside the other windowed checks' pictures to be looked at.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/building/inventory.h"
#include "game/items/items.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/ui/hud.h"
#include "game/ui/player_plate.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/game/ui/windowed_run.h"
#include "tests/support/canvas_window.h"
#include "tests/support/screen_sizes.h"
#include "tests/support/virtual_display.h"

namespace {

struct Window {
    CanvasWindow window;
    SceneTree tree;
    ScreenSize size{};
    World* world = nullptr;
    Hud* hud = nullptr;
    Player* player = nullptr;
    Campfire* fire = nullptr;

    // The run as it opens, the chapter card just begun.
    int open(ScreenSize s) {
        size = s;
        if (int failed = window.open("quorvel hud", s.w, s.h)) return failed;
        world = start_windowed_run(tree, s);
        if (!world) return 3;
        hud = world->get_node_as<Hud>("HUD");
        player = world->get_node_as<Player>("Entities/Player");
        fire = world->get_node_as<Campfire>("Entities/Campfire");
        if (!hud || !player || !fire) return 4;
        if (Profile* profile = Services::profile(&tree)) profile->set_display_name("Wren");
        return 0;
    }
    int start(ScreenSize s) {
        if (int failed = open(s)) return failed;
        // Past the chapter card, with a little gathered and a bruise taken, standing by the fire.
        run_clocked_seconds(tree, Hud::CHAPTER_SECONDS);
        player->inventory->add(Items::WOOD, 9);
        player->inventory->add(Items::STONE, 4);
        player->add_experience(140);
        player->set_global_position(fire->get_global_position() + Vector2(70, 40));
        player->health = player->max_health * 7 / 10;
        return 0;
    }
    int shoot(const std::string& name) {
        CanvasRenderer renderer(&tree);
        renderer.render(window.backend);
        std::shared_ptr<Image> shot = window.backend.read_pixels(size.w, size.h);
        window.display.swap_buffers();
        if (!shot || shot->save_png(name) != OK) return 5;
        return 0;
    }
};

int draw_forest(ScreenSize s) {
    Window w;
    if (int failed = w.start(s)) return failed;
    if (auto* clock = w.world->get_node_as<Survival>("Survival")) clock->hours = 3.5;
    run_clocked_seconds(w.tree, 0.5);
    w.hud->show_toast("THE FIRE CATCHES", "The light holds, for now.");
    run_clocked_seconds(w.tree, 1.0);
    auto* plate = w.player->get_node_as<PlayerPlate>("Plate");
    if (!plate || !plate->is_visible_in_tree()) {
        std::fprintf(stderr, "no name plate over the player\n");
        return 6;
    }
    return w.shoot(screen_shot_name("hud_forest_", s));
}

// The card at its full strength over the fire the run opens beside, whose gauge gives way to it.
int draw_chapter(ScreenSize s) {
    Window w;
    if (int failed = w.open(s)) return failed;
    run_clocked_seconds(w.tree, 2.6);
    return w.shoot(screen_shot_name("hud_chapter_", s));
}

int draw_nightmare(ScreenSize s) {
    Window w;
    if (int failed = w.start(s)) return failed;
    DimensionManager* realms = Services::dimension_manager(&w.tree);
    auto* wave = w.world->get_node_as<NightmareWave>("NightmareWave");
    auto* entity = w.world->get_node_as<TheEntity>("TheEntity");
    if (!realms || !wave || !entity) return 4;
    realms->set_realm(DimensionManager::NIGHTMARE);
    run_clocked_seconds(w.tree, 0.5);
    wave->remaining_changed.emit(12);
    wave->remaining_changed.emit(11);
    entity->hunting_changed.emit(true);
    run_clocked_seconds(w.tree, Hud::VIGNETTE_SECONDS);
    if (!w.hud->get_encounter()->is_visible() || !w.hud->get_warning()->is_visible()) {
        std::fprintf(stderr, "the banner or the warning is not shown\n");
        return 6;
    }
    return w.shoot(screen_shot_name("hud_nightmare_", s));
}

}  // namespace

TEST(HudWindow, ANightByTheFireWithAToastAndThePlateAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) draw_in_window(draw_forest, s);
}

TEST(HudWindow, TheChapterCardOverTheOpeningCampAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) draw_in_window(draw_chapter, s);
}

TEST(HudWindow, TheNightmareWithTheBannerTheWarningAndTheVignetteAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) draw_in_window(draw_nightmare, s);
}
