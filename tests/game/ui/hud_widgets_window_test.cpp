// The five small widgets over the real world at night in a real window: the fire low, with its gauge and
// the interact prompt over it, the resource panel, the night panel of a standing watch, and three spiders
// of the wave off screen with their arrows, at three window sizes, saved for a person to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/building/inventory.h"
#include "game/building/night_watch.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "game/ui/fire_gauge.h"
#include "game/ui/interact_prompt.h"
#include "game/ui/night_panel.h"
#include "game/ui/resource_panel.h"
#include "game/ui/straggler_pointers.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/support/canvas_window.h"
#include "tests/support/virtual_display.h"

namespace {

struct Size {
    int w, h;
};
const Size SIZES[] = {{1280, 720}, {960, 540}, {1920, 1080}};
constexpr double FRAME = 1.0 / 60.0;
constexpr double LOW_SHARE = 0.22;
// The three stragglers, from the fire: far to the left, far up and to the right, far below.
const Vector2 STRAGGLERS[3] = {{-1600, 40}, {1400, -1100}, {200, 1500}};

std::string shot_name(Size s) {
    return "hud_widgets_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

int draw_widgets(Size size) {
    CanvasWindow window;
    if (int failed = window.open("quorvel hud widgets", size.w, size.h)) return failed;
    register_game_scenes();
    SceneTree tree;
    Services::install(tree);
    tree.get_root_viewport()->set_size(Vector2(size.w, size.h));
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("ranger"));
    if (tree.change_scene(World::SCENE) != OK) return 3;
    tree.advance(SceneTree::PHYSICS_STEP);
    auto* world = dynamic_cast<World*>(tree.get_current_scene());
    Node* entities = world ? world->get_node_or_null("Entities") : nullptr;
    auto* fire = world ? world->get_node_as<Campfire>("Entities/Campfire") : nullptr;
    auto* player = world ? world->get_node_as<Player>("Entities/Player") : nullptr;
    auto* clock = world ? world->get_node_as<Survival>("Survival") : nullptr;
    auto* wave = world ? world->get_node_as<NightmareWave>("NightmareWave") : nullptr;
    if (!entities || !fire || !player || !clock || !wave) return 4;

    // As the heads-up display makes and binds them, on a layer of their own in place of the world's HUD,
    // which keeps only the fire gauge it hung on the fire.
    if (auto* real = world->get_node_as<CanvasLayer>("HUD")) real->hide();
    if (!fire->get_node_or_null("FireGauge")) return 4;
    auto* hud = new CanvasLayer();
    hud->set_name("Hud");
    hud->set_layer(10);
    tree.get_root()->add_child(hud);
    auto* pointers = new StragglerPointers();
    pointers->wave = ObjectRef<NightmareWave>(wave);
    hud->add_child(pointers);
    pointers->set_size(Vector2(size.w, size.h));
    auto* resources = new ResourcePanel();
    hud->add_child(resources);
    resources->set_position(Vector2(16, 16));
    resources->bind(player->inventory.get());
    auto* night = new NightPanel();
    hud->add_child(night);
    night->bind(clock);
    auto* prompt = new InteractPrompt();
    hud->add_child(prompt);
    player->focus_changed.connect([prompt](Node* target) { prompt->show_for(target); }, prompt);

    for (const StringName& id : Items::MATERIALS) player->inventory->remove(id, player->inventory->count(id));
    player->inventory->add(Items::WOOD, 14);
    player->inventory->add(Items::BONE, 3);
    player->inventory->add(Items::STONE, 7);
    clock->night = 7;
    clock->advance(4.25);
    clock->set_modifier(StringName("haste"), 0.25);
    if (!NightWatch::raise(entities)) return 6;
    fire->life = LOW_SHARE * fire->max_life;
    player->set_global_position(fire->get_global_position() + Vector2(30, 36));
    for (const Vector2& offset : STRAGGLERS) {
        auto* s = new NightmareSpider();
        s->set_breed(NightmareSpider::WEAVER);
        s->set_variant(NightmareSpider::NORMAL);
        s->set_position(fire->get_position() + offset);
        s->destination = s->get_position();
        s->wave = wave;
        entities->add_child(s);
        s->set_physics_process(false);
    }
    wave->remaining = 3;
    CanvasRenderer renderer(&tree);
    // Past the fades and the panels' pulses, with the layout settled.
    for (int i = 0; i < 60; ++i) {
        tree.advance(FRAME);
        night->set_position(Vector2(std::round((size.w - night->get_size().x) / 2.0f), 12.0f));
        wave->remaining = 3;
        fire->life = LOW_SHARE * fire->max_life;
        renderer.render(window.backend);
        window.display.swap_buffers();
    }
    if (prompt->get_target() != fire || !night->is_visible() || pointers->arrows().size() != 3) return 7;
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(size.w, size.h);
    window.display.swap_buffers();
    return shot->save_png(shot_name(size)) == OK ? 0 : 5;
}

}  // namespace

TEST(HudWidgetsWindow, TheWidgetsReadOverTheWorldAtNightAtThreeSizes) {
    for (const Size& size : SIZES) {
        SCOPED_TRACE(shot_name(size));
        std::string why;
        std::remove(shot_name(size).c_str());
        const int code = run_windowed_child([size] { return draw_widgets(size); }, why);
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed";
        Image shot;
        ASSERT_EQ(shot.load_png(shot_name(size)), OK);
        std::printf("the hud widgets' screenshot: %s\n", std::filesystem::absolute(shot_name(size)).c_str());
        // The arrows' red on the inner border toward the straggler far to the left.
        int red = 0;
        for (int y = size.h / 2 - 40; y < size.h / 2 + 60; ++y)
            for (int x = 20; x < 60; ++x) {
                const Color c = shot.get_pixel(x, y);
                if (c.r > 0.7f && c.g < 0.55f && c.b < 0.55f) ++red;
            }
        EXPECT_GT(red, 30) << "the left arrow";
    }
}
