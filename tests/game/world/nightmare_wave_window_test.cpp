// A Nightmare night as the player sees it, in a real window: the valley sinks, the wave rises out of
// sight about the camp, and a few seconds later its creatures close in on the player at the fire.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"
#include "game/world/world.h"
#include "tests/support/canvas_window.h"
#include "tests/support/image_changes.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
const char* CLOSING_IN = "/tmp/quorvel-nightmare-wave.png";
const char* WITHOUT_WAVE = "/tmp/quorvel-nightmare-wave-hidden.png";
// Written by the drawing process: how many creatures rose, and how many the camera showed at the start
// and at the end.
const char* COUNTS = "/tmp/quorvel-nightmare-wave-counts.txt";

int in_view(NightmareWave* wave, const Rect2& view) {
    int n = 0;
    for (NightmareSpider* s : wave->tracked()) n += s && view.has_point(s->get_global_position());
    return n;
}

int watch_the_wave() {
    CanvasWindow window;
    if (int failed = window.open("quorvel nightmare wave", WIDTH, HEIGHT)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;
    register_game_scenes();
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(WIDTH, HEIGHT));
    Services::install(tree);
    // Straight into play with the ranger, as a restart opens it: no title over the world.
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("ranger"));
    if (tree.change_scene(World::SCENE) != OK) return 3;
    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    Node* world = tree.get_current_scene();
    auto* wave = world->get_node_as<NightmareWave>("NightmareWave");
    if (!wave) return 4;
    wave->level = 12;
    Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
    tree.advance(SceneTree::PHYSICS_STEP);
    const int risen = static_cast<int>(wave->remaining);
    const int seen_at_start = in_view(wave, wave->visible_world_rect());
    for (int tick = 0; tick < 8 * SceneTree::PHYSICS_TICKS_PER_SECOND; ++tick)
        tree.advance(SceneTree::PHYSICS_STEP);
    for (int frame = 0; frame < 10; ++frame) {
        tree.advance(SceneTree::PHYSICS_STEP);
        renderer.render(backend);
        display.swap_buffers();
    }
    const int seen_at_end = in_view(wave, wave->visible_world_rect());
    renderer.render(backend);
    std::shared_ptr<Image> closing = backend.read_pixels(WIDTH, HEIGHT);
    display.swap_buffers();
    for (NightmareSpider* s : wave->tracked())
        if (s) s->hide();
    renderer.render(backend);
    std::shared_ptr<Image> hidden = backend.read_pixels(WIDTH, HEIGHT);
    display.swap_buffers();
    if (closing->save_png(CLOSING_IN) != OK || hidden->save_png(WITHOUT_WAVE) != OK) return 5;
    FILE* counts = std::fopen(COUNTS, "w");
    if (!counts) return 6;
    std::fprintf(counts, "%d %d %d\n", risen, seen_at_start, seen_at_end);
    std::fclose(counts);
    return 0;
}

}  // namespace

TEST(NightmareWaveWindow, TheWaveRisesOutOfSightAndClosesInOnTheCamp) {
    std::string why;
    std::remove(CLOSING_IN);
    std::remove(WITHOUT_WAVE);
    std::remove(COUNTS);
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    int code = run_windowed_child(watch_the_wave, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    int risen = 0, seen_at_start = -1, seen_at_end = 0;
    FILE* counts = std::fopen(COUNTS, "r");
    ASSERT_NE(counts, nullptr);
    ASSERT_EQ(std::fscanf(counts, "%d %d %d", &risen, &seen_at_start, &seen_at_end), 3);
    std::fclose(counts);
    // Level 12: eight weaver groups and three packs of two or three.
    EXPECT_GE(risen, 14);
    EXPECT_LE(risen, 17);
    EXPECT_EQ(seen_at_start, 0) << "creatures rose in sight";
    EXPECT_GE(seen_at_end, risen / 2) << "the wave did not reach the camp";

    Image closing, hidden;
    ASSERT_EQ(closing.load_png(CLOSING_IN), OK);
    ASSERT_EQ(hidden.load_png(WITHOUT_WAVE), OK);
    std::printf("the wave's screenshot: %s\n", CLOSING_IN);
    int changed = 0;
    for_each_changed_pixel(closing, hidden, [&](int, int) { ++changed; });
    EXPECT_GT(changed, 5000) << "the creatures are not drawn";
}
