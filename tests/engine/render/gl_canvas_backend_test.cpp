#include "engine/render/gl_canvas_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/display_server.h"
#include "engine/render/font.h"
#include "engine/render/image_texture.h"
#include "engine/render/material.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "tests/support/canvas_window.h"
#include "tests/support/virtual_display.h"

namespace {

std::shared_ptr<ImageTexture> solid(int w, int h, Color c) {
    auto img = std::make_shared<Image>(w, h);
    img->fill(c);
    return ImageTexture::create_from_image(img);
}

// Four coloured quadrants, so a region shows which one was cut.
std::shared_ptr<ImageTexture> quadrants() {
    auto img = std::make_shared<Image>(64, 64);
    img->fill_rect(0, 0, 32, 32, Color(1, 1, 0));
    img->fill_rect(32, 0, 32, 32, Color(0, 1, 1));
    img->fill_rect(0, 32, 32, 32, Color(1, 0, 1));
    img->fill_rect(32, 32, 32, 32, Color(1, 1, 1));
    return ImageTexture::create_from_image(img);
}

class Shapes : public Node2D {
public:
    std::shared_ptr<Font> font;
    void _draw() override {
        draw_polygon({Vector2(300, 20), Vector2(400, 120), Vector2(300, 120)},
                     {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)});
        draw_arc(Vector2(300, 250), 50, 0.0, 3.14159265, 32, Color(0, 1, 0), 8.0f, true);
        draw_string(font, Vector2(40, 240), "Hi", HORIZONTAL_ALIGNMENT_LEFT, -1, 64, Color(1, 1, 1), 3,
                    Color(0, 0, 0));
    }
};

// The picture is kept as the test's artifact beside the test program, in the build tree.
std::string artifact(const char* name) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(name) : (exe.parent_path() / name).string();
}
const std::string SHOT = artifact("window_scene.png");
const std::string CALLS = artifact("window_scene.calls");

// Runs in a child process: opens the window, draws the scene, saves the picture and the draw calls.
// The GL driver and its threads then never live in the test process itself.
int draw_scene_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel window test", 480, 360)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;
    SceneTree tree;
    Viewport* vp = tree.get_root_viewport();
    vp->set_size(display.get_window_size());
    if (vp->get_size() != Vector2(480, 360)) return 3;
    vp->set_clear_color(Color(0.1f, 0.1f, 0.2f));

    auto* sprite = new Sprite2D();
    sprite->set_texture(solid(40, 40, Color(1, 0, 0)));
    sprite->set_position(Vector2(60, 60));
    tree.get_root()->add_child(sprite);

    auto* region = new Sprite2D();
    region->set_texture(quadrants());
    region->set_region_enabled(true);
    region->set_region_rect(Rect2(32, 0, 32, 32));
    region->set_position(Vector2(180, 70));
    region->set_rotation(3.14159265 / 4);
    region->set_scale(Vector2(2, 2));
    tree.get_root()->add_child(region);

    auto* shapes = new Shapes();
    shapes->font = Font::load_system("Lato");
    if (!shapes->font->is_loaded()) return 4;
    tree.get_root()->add_child(shapes);

    // A 2 x 2 checker blown up 20 times: nearest filtering keeps its cells crisp to the edge.
    auto checker = std::make_shared<Image>(2, 2);
    checker->set_pixel(0, 0, Color(1, 1, 1));
    checker->set_pixel(1, 1, Color(1, 1, 1));
    checker->set_pixel(1, 0, Color(0, 0, 0));
    checker->set_pixel(0, 1, Color(0, 0, 0));
    auto* crisp = new Sprite2D();
    crisp->set_texture(ImageTexture::create_from_image(checker));
    crisp->set_texture_filter(Texture2D::FILTER_NEAREST);
    crisp->set_centered(false);
    crisp->set_position(Vector2(400, 280));
    crisp->set_scale(Vector2(20, 20));
    tree.get_root()->add_child(crisp);

    // Green added onto the red square makes yellow; the other blend needs a call of its own.
    auto add = std::make_shared<Material>();
    add->set_blend_mode(Material::BLEND_ADD);
    auto* glow = new Sprite2D();
    glow->set_texture(solid(10, 10, Color(0, 1, 0)));
    glow->set_material(add);
    glow->set_position(Vector2(60, 60));
    tree.get_root()->add_child(glow);

    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    renderer.render(backend);
    std::shared_ptr<Image> shot = backend.read_pixels(480, 360);
    display.swap_buffers();
    if (shot->save_png(SHOT) != OK) return 5;
    std::ofstream(CALLS) << renderer.get_draw_calls() << " " << backend.get_last_draw_calls() << "\n";
    return 0;
}

bool near(Color a, Color b, float tol = 0.08f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

}  // namespace

// The one test that needs a display: it draws a small scene in a real window and reads the picture back.
TEST(GLCanvasBackend, DrawsSceneIntoWindowAndReadsItBack) {
    std::string why;
    std::remove(SHOT.c_str());
    int code = run_windowed_child(draw_scene_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image loaded;
    ASSERT_EQ(loaded.load_png(SHOT), OK);
    const Image* shot = &loaded;
    int scene_calls = 0, gl_calls = 0;
    std::ifstream(CALLS) >> scene_calls >> gl_calls;
    // Five textures (sprite, sheet, glyph page, checker, plain colour) share one call; the added glow
    // takes a second.
    EXPECT_EQ(scene_calls, 2);
    EXPECT_EQ(gl_calls, 2);

    Color bg(0.1f, 0.1f, 0.2f);
    EXPECT_TRUE(near(shot->get_pixel(60, 60), Color(1, 1, 0)));
    EXPECT_TRUE(near(shot->get_pixel(47, 47), Color(1, 0, 0)));
    EXPECT_EQ(shot->get_pixel(401, 281), Color(1, 1, 1));
    EXPECT_EQ(shot->get_pixel(418, 298), Color(1, 1, 1));  // the cell's last pixel row and column
    EXPECT_EQ(shot->get_pixel(421, 298), Color(0, 0, 0));
    EXPECT_TRUE(near(shot->get_pixel(30, 30), bg));
    // The cyan region turned by 45 degrees: its centre is cyan, the corner of the unturned square is not.
    EXPECT_TRUE(near(shot->get_pixel(180, 70), Color(0, 1, 1)));
    EXPECT_TRUE(near(shot->get_pixel(180 + 28, 70 + 28), bg));
    EXPECT_TRUE(near(shot->get_pixel(180, 70 + 40), Color(0, 1, 1)));
    // Vertex colours: each corner of the triangle leans to its own colour.
    Color top = shot->get_pixel(303, 30), right = shot->get_pixel(385, 117), left = shot->get_pixel(303, 117);
    EXPECT_GT(top.r, top.g + 0.5f);
    EXPECT_GT(right.g, right.r + 0.5f);
    EXPECT_GT(left.b, left.g + 0.5f);
    // The arc runs through the lower half only (y grows downward).
    EXPECT_TRUE(near(shot->get_pixel(300, 300), Color(0, 1, 0), 0.15f));
    EXPECT_TRUE(near(shot->get_pixel(300, 200), bg));
    // The text: white letters with a dark outline somewhere in its box.
    int white = 0, black = 0;
    for (int y = 180; y < 245; ++y)
        for (int x = 40; x < 120; ++x) {
            Color c = shot->get_pixel(x, y);
            if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++white;
            if (c.r < 0.05f && c.g < 0.05f && c.b < 0.05f) ++black;
        }
    EXPECT_GT(white, 300);
    EXPECT_GT(black, 100);
}
