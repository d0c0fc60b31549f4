// The campfire at night drawn in a real window, at its first and its last level: the fire lights a pool
// of ground around it that grows with the level, its flames burn above the pit, and its ward ring lies on
// the ground further out, wider at the top level.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/night_scene.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 1024;
constexpr int H = 720;
// Wide enough that the top level's ward ring (620) fits the picture's height.
constexpr float WIDE_ZOOM = 0.5f;
constexpr float CLOSE_ZOOM = 2.5f;
const Color GROUND(0.42f, 0.5f, 0.34f);
const Color NIGHT(0.07f, 0.07f, 0.11f);

std::string shot_path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

const char* WIDE[2] = {"quorvel_campfire_level1.png", "quorvel_campfire_level5.png"};
const char* CLOSE[2] = {"quorvel_campfire_level1_close.png", "quorvel_campfire_level5_close.png"};

int draw_fire_at_night() {
    CanvasWindow window;
    if (int failed = window.open("quorvel campfire", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    // The ground lies where the forest's terrain does, under the ward ring.
    Node2D* entities = lay_night_scene(tree, Vector2(W, H), WIDE_ZOOM, GROUND, NIGHT);
    Node* root = tree.get_root();
    auto* fire = static_cast<Campfire*>(Campfire::make_scene());
    entities->add_child(fire);
    auto* camera = new Camera2D();
    camera->set_position(Vector2(0, -10));
    root->add_child(camera);
    CanvasRenderer renderer(&tree);

    auto shoot = [&](const char* name, float zoom) {
        camera->set_zoom(Vector2(zoom, zoom));
        tree.advance(1.0 / 60.0);
        renderer.render(window.backend);
        bool saved = window.backend.read_pixels(W, H)->save_png(shot_path(name)) == OK;
        window.display.swap_buffers();
        return saved;
    };
    for (int level = 0; level < 2; ++level) {
        if (level == 1) {
            // Grown to the top level, and left long enough for the flare to settle.
            fire->feed(100);
        }
        for (int i = 0; i < 150; ++i) tree.advance(1.0 / 60.0);
        if (!shoot(WIDE[level], WIDE_ZOOM) || !shoot(CLOSE[level], CLOSE_ZOOM)) return 5;
    }
    return 0;
}

float brightness(const Image& shot, int x, int y) {
    Color c = shot.get_pixel(x, y);
    return c.r + c.g + c.b;
}

// Pixels in the picture's middle column above the fire that are bright and warm: the flames.
int flame_pixels(const Image& shot) {
    int n = 0;
    for (int y = H / 2 - 220; y < H / 2 + 40; ++y)
        for (int x = W / 2 - 100; x < W / 2 + 100; ++x) {
            Color c = shot.get_pixel(x, y);
            if (c.r > 0.85f && c.g > 0.35f && c.b < 0.45f) ++n;
        }
    return n;
}

}  // namespace

TEST(CampfireWindow, LightsTheNightAroundItAndGrowsItsWardWithTheLevel) {
    std::string why;
    for (const char* name : WIDE) std::remove(shot_path(name).c_str());
    int code = run_windowed_child(draw_fire_at_night, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image wide[2], close[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(wide[i].load_png(shot_path(WIDE[i])), OK);
        ASSERT_EQ(close[i].load_png(shot_path(CLOSE[i])), OK);
        std::printf("the campfire's screenshots: %s, %s\n", shot_path(WIDE[i]).c_str(),
                    shot_path(CLOSE[i]).c_str());
    }
    // In the wide view the fire stands at (W / 2, H / 2 + 5); a world pixel is half a picture pixel.
    const int cx = W / 2, cy = H / 2 + 5;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i ? "level 5" : "level 1");
        const float near = brightness(wide[i], cx + 60, cy + 40);
        const float corner = brightness(wide[i], 4, 4);
        EXPECT_GT(near, 4.0f * corner + 0.1f) << "the ground by the fire is lit";
        EXPECT_GT(flame_pixels(close[i]), 150) << "the flames burn above the pit";
    }
    // Further out the top level's larger light still reaches the ground where the first level's fades.
    const int out_x = cx + 150;
    EXPECT_GT(brightness(wide[1], out_x, cy), brightness(wide[0], out_x, cy) + 0.05f);
    // The ward ring: at level 1 it lies 420 world px (210 picture px) out, at level 5 620 (310).
    auto ring_brighter = [&](const Image& shot, int r) {
        return brightness(shot, cx, cy - r) > brightness(shot, cx, cy - r - 12) + 0.02f;
    };
    EXPECT_TRUE(ring_brighter(wide[0], 210));
    EXPECT_TRUE(ring_brighter(wide[1], 310));
    EXPECT_FALSE(ring_brighter(wide[0], 310));
}
