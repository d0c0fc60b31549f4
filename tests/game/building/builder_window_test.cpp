// Build mode's range ring about the player in a real window: drawn full while build mode is open, and
// fainter a moment after it closed, as it fades out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/scene/canvas_renderer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/building/builder.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 800, H = 400;
// The drawing function takes no arguments, so the test fills in these paths before starting it,
// and both then use the same files.
std::string OPEN_SHOT, FADING_SHOT;
const Color GROUND(0.16f, 0.2f, 0.17f);
// The centres are 400 px apart and rings are searched out to 178 px, so the two search circles
// can't overlap: one ends at x = 378, the other begins at 422.
const Vector2 LEFT(200, 200);
const Vector2 RIGHT(600, 200);

// Returns 0 when both pictures are saved, 5 when saving fails, or the window's own code when it
// can't be opened.
int draw_rings_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel build ring", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* world = new Node2D();
    world->set_name("World");
    tree.get_root()->add_child(world);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    world->add_child(entities);
    auto* player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    player->set_position(LEFT);
    entities->add_child(player);
    auto* builder = new Builder();
    builder->setup(player, entities);
    world->add_child(builder);
    builder->open();
    // Half a second of steps lets the ring reach its full strength before the first picture.
    for (int i = 0; i < 30; ++i) tree.advance(1.0 / 60.0);
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    // The pixels are read before the swap, since the back buffer's contents can't be relied on
    // afterwards.
    if (window.backend.read_pixels(W, H)->save_png(OPEN_SHOT.c_str()) != OK) return 5;
    window.display.swap_buffers();
    // Half way through its fade after closing, with the player moved on.
    player->set_position(RIGHT);
    // Without this the move would be blended over a step, and the ring could be drawn between the
    // two places.
    player->reset_physics_interpolation();
    builder->close();
    for (int i = 0; i < 5; ++i) tree.advance(1.0 / 60.0);
    renderer.render(window.backend);
    if (window.backend.read_pixels(W, H)->save_png(FADING_SHOT.c_str()) != OK) return 5;
    window.display.swap_buffers();
    return 0;
}

// The brightest pixel over the ground along the ring's circle about a centre.
float ring_strength(const Image& shot, Vector2 centre) {
    // Adds the red and green gains over the ground and keeps the largest sum, so (0.22, 0.25)
    // scores 0.06 + 0.05 = 0.11. Starting at 0 makes darker pixels count as no ring.
    float best = 0.0f;
    for (int i = 0; i < 360; i += 3) {
        const double a = i * M_PI / 180.0;
        // The band of radii from 166 to 178 holds the 176 px range and allows for the line's width
        // and pixel rounding.
        for (float r = 166.0f; r <= 178.0f; r += 1.0f) {
            const int x = static_cast<int>(centre.x + r * std::cos(a));
            const int y = static_cast<int>(centre.y + r * std::sin(a));
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const Color c = shot.get_pixel(x, y);
            best = std::max(best, (c.r - GROUND.r) + (c.g - GROUND.g));
        }
    }
    return best;
}

}  // namespace

TEST(BuilderWindow, TheRangeRingShowsAboutThePlayerAndFadesAfterClosing) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // The process id keeps test runs at the same time from overwriting each other's pictures.
    OPEN_SHOT = "/tmp/quorvel_build_ring_open_" + std::to_string(getpid()) + ".png";
    FADING_SHOT = "/tmp/quorvel_build_ring_fading_" + std::to_string(getpid()) + ".png";
    const int code = run_windowed_child(draw_rings_in_window, why);
    // A machine without a usable display skips the test, so this must come before the check that
    // treats other nonzero codes as failures.
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image open, fading;
    ASSERT_EQ(open.load_png(OPEN_SHOT.c_str()), OK);
    ASSERT_EQ(fading.load_png(FADING_SHOT.c_str()), OK);
    std::printf("the build ring's screenshots: %s %s\n", OPEN_SHOT.c_str(), FADING_SHOT.c_str());
    const float shown = ring_strength(open, LEFT);
    EXPECT_GT(shown, 0.08f) << "a faint warm ring about the player";
    EXPECT_LT(ring_strength(open, RIGHT), 0.02f);
    const float fading_out = ring_strength(fading, RIGHT);
    EXPECT_GT(fading_out, 0.01f);
    // The limit is relative to the full ring: one measured at 0.10 must have dropped below 0.08
    // while still above 0.01.
    EXPECT_LT(fading_out, shown * 0.8f);
}
