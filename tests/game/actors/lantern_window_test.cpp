// Two lanterns at night drawn in a real window: each lights a pool on the ground beneath its hand point,
// and only the one whose glow is shown has the bright dot at the hand itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/image_texture.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/lantern.h"
#include "tests/support/canvas_window.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 720;
constexpr int H = 240;
// Saved outside the source tree so a run never leaves a picture among the sources.
const char* SHOT = "/tmp/quorvel_lanterns_at_night.png";
const Vector2 HIDDEN_AT(160, 150);
const Vector2 SHOWN_AT(560, 150);
// Held high so that the hand point and the lowered light lie well apart on the picture.
const Vector2 HAND(0, -80);

int draw_lanterns_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel lanterns", W, H)) return failed;
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(Color(0, 0, 0));
    Node* world = tree.get_root();
    auto* night = new CanvasModulate();
    night->set_color(Color(0.08f, 0.08f, 0.12f));
    world->add_child(night);
    auto ground_image = std::make_shared<Image>(W, H);
    ground_image->fill(Color(0.55f, 0.62f, 0.5f));
    auto* ground = new Sprite2D();
    ground->set_texture(ImageTexture::create_from_image(ground_image));
    ground->set_position(Vector2(W / 2.0f, H / 2.0f));
    world->add_child(ground);
    for (bool shown : {false, true}) {
        auto* bearer = new Node2D();
        bearer->set_position(shown ? SHOWN_AT : HIDDEN_AT);
        auto* lantern = new Lantern();
        lantern->set_name("Lantern");
        lantern->set_target_position(HAND);
        lantern->set_lantern_visible(shown);
        bearer->add_child(lantern);
        world->add_child(bearer);
    }
    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT) == OK ? 0 : 5;
}

float brightness(const Image& shot, Vector2 at) {
    Color c = shot.get_pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    return c.r + c.g + c.b;
}

}  // namespace

TEST(LanternWindow, LightsTheGroundBelowTheHandAndShowsTheGlowOnlyWhenAsked) {
    std::string why;
    std::remove(SHOT);
    int code = run_windowed_child(draw_lanterns_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT), OK);
    std::printf("the lanterns' screenshot: %s\n", SHOT);
    const Vector2 lowered(HAND.x, HAND.y * (1.0f - 0.55f));
    // Beyond the reach of either light: the bare night.
    const Vector2 far_corner(W / 2.0f, 10);
    for (Vector2 bearer : {HIDDEN_AT, SHOWN_AT}) {
        SCOPED_TRACE(bearer.x);
        // The pool of light is brightest where the light stands, well above the night around it.
        EXPECT_GT(brightness(shot, bearer + lowered), 4.0f * brightness(shot, far_corner));
        EXPECT_GT(brightness(shot, bearer + lowered), brightness(shot, bearer + lowered + Vector2(0, 40)));
    }
    // The glow adds its own light at the hand point of the lantern that shows it.
    EXPECT_GT(brightness(shot, SHOWN_AT + HAND), brightness(shot, HIDDEN_AT + HAND) + 0.1f);
}
