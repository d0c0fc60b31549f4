// The world as a player first sees it, in a real window: the ranger stands at the camp on the forest
// floor, walks east, and the camera keeps the figure in the middle of the screen.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "engine/input/input.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/world/world.h"
#include "tests/support/canvas_window.h"
#include "tests/support/image_changes.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;
// Named per run in the test, so runs side by side never read each other's pictures.
std::string WALKED;
std::string WITHOUT_PLAYER;

int walk_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel world", WIDTH, HEIGHT)) return failed;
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
    auto* player = tree.get_current_scene()->get_node_as<Player>("Entities/Player");
    if (!player) return 4;
    Input::get_singleton()->action_press("move_right");
    for (int frame = 0; frame < 60; ++frame) {
        tree.advance(SceneTree::PHYSICS_STEP);
        renderer.render(backend);
        display.swap_buffers();
    }
    Input::get_singleton()->action_release("move_right");
    renderer.render(backend);
    std::shared_ptr<Image> walked = backend.read_pixels(WIDTH, HEIGHT);
    display.swap_buffers();
    // The same frame without the figure and its shadow shows what they cover; the player's lantern stays
    // lit, or its light would change the whole screen.
    player->get_node_as<Node2D>("Visual")->hide();
    player->get_node_as<Node2D>("Shadow")->hide();
    renderer.render(backend);
    std::shared_ptr<Image> without = backend.read_pixels(WIDTH, HEIGHT);
    display.swap_buffers();
    if (walked->save_png(WALKED) != OK || without->save_png(WITHOUT_PLAYER) != OK) return 5;
    return 0;
}

}  // namespace

TEST(WorldWindow, TheRangerWalksFromTheCampWithTheCameraFollowing) {
    std::string why;
    const std::string stem = "/tmp/quorvel-world-" + std::to_string(getpid());
    WALKED = stem + "-walked.png";
    WITHOUT_PLAYER = stem + "-without-player.png";
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    int code = run_windowed_child(walk_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image walked, without;
    ASSERT_EQ(walked.load_png(WALKED), OK);
    ASSERT_EQ(without.load_png(WITHOUT_PLAYER), OK);
    std::printf("the world's screenshot: %s\n", WALKED.c_str());
    // Where the figure is drawn, by screen thirds: only the middle one, where the camera holds the player.
    int changed[3][3] = {};
    for_each_changed_pixel(walked, without, [&](int x, int y) { ++changed[y * 3 / HEIGHT][x * 3 / WIDTH]; });
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            SCOPED_TRACE(testing::Message() << "third " << row << "," << col);
            if (row == 1 && col == 1)
                EXPECT_GT(changed[row][col], 1500) << "the figure is not in the middle of the screen";
            else
                EXPECT_EQ(changed[row][col], 0);
        }
}
