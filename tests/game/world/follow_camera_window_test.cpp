// The follow camera drawing a real window: the followed body stands below the view's centre by the
// look offset and trails it by the look-ahead, both magnified by the zoom, and a kick moves the picture by
// the same screen pixels at any zoom.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/physics/character_body2d.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/world/follow_camera.h"
#include "tests/support/canvas_window.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 640;
constexpr int H = 360;
constexpr float ZOOM = 2.0f;
const Color GROUND(0.12f, 0.16f, 0.13f);
const Color BODY(0.95f, 0.2f, 0.15f);

std::string shot_path(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

class Walker : public CharacterBody2D {
public:
    void _physics_process(double delta) override { translate(velocity * static_cast<float>(delta)); }
};

Polygon2D* square(float half, Color colour) {
    auto* p = new Polygon2D();
    p->set_polygon({Vector2(-half, -half), Vector2(half, -half), Vector2(half, half), Vector2(-half, half)});
    p->set_color(colour);
    return p;
}

int draw_followed_body() {
    CanvasWindow window;
    if (int failed = window.open("quorvel follow camera", W, H)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* world = new Node2D();
    world->set_name("World");
    tree.get_root()->add_child(world);
    // Stones on the ground, so the picture shows the world moving under the view.
    for (int i = -20; i <= 20; ++i) {
        Polygon2D* stone = square(3, Color(0.5f, 0.5f, 0.45f));
        stone->set_position(Vector2(i * 40.0f, (i % 3) * 30.0f));
        world->add_child(stone);
    }
    auto* walker = new Walker();
    walker->set_name("Player");
    walker->add_child(square(8, BODY));
    world->add_child(walker);
    auto* camera = new FollowCamera();
    camera->target_path = "../Player";
    camera->set_zoom(Vector2(ZOOM, ZOOM));
    camera->set_trauma_pixels(0);
    world->add_child(camera);

    CanvasRenderer renderer(&tree);
    walker->velocity = Vector2(224, 0);
    for (int i = 0; i < 120; ++i) tree.advance(1.0 / 60.0);
    renderer.render(backend);
    if (backend.read_pixels(W, H)->save_png(shot_path("quorvel_follow_camera_lead.png")) != OK) return 5;
    display.swap_buffers();

    walker->velocity = Vector2();
    for (int i = 0; i < 180; ++i) tree.advance(1.0 / 60.0);
    camera->add_trauma(1.0, Vector2(1, 0));
    tree.advance(1.0 / 60.0);
    renderer.render(backend);
    if (backend.read_pixels(W, H)->save_png(shot_path("quorvel_follow_camera_kick.png")) != OK) return 5;
    display.swap_buffers();
    return 0;
}

// The centre of the body's pixels, or (-1, -1) when none show.
Vector2 body_centre(const Image& shot) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Color c = shot.get_pixel(x, y);
            if (c.r > 0.8f && c.g < 0.4f && c.b < 0.4f) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    if (!n) return Vector2(-1, -1);
    return Vector2(static_cast<float>(sx / n), static_cast<float>(sy / n));
}

}  // namespace

TEST(FollowCameraWindow, LeadsTheWalkerAndKicksInScreenPixels) {
    std::string why;
    int code = run_windowed_child(draw_followed_body, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image lead, kick;
    ASSERT_EQ(lead.load_png(shot_path("quorvel_follow_camera_lead.png")), OK);
    ASSERT_EQ(kick.load_png(shot_path("quorvel_follow_camera_kick.png")), OK);
    std::printf("the follow camera's screenshots: %s, %s\n",
                shot_path("quorvel_follow_camera_lead.png").c_str(),
                shot_path("quorvel_follow_camera_kick.png").c_str());

    // Walking right, the view stands 40 world px ahead of the body and 24 px above it; both are drawn
    // from the same share of the tick, so the body shows exactly there.
    const Vector2 centre(W / 2.0f, H / 2.0f);
    Vector2 walking = body_centre(lead);
    EXPECT_NEAR(walking.x, centre.x - 40.0f * ZOOM, 2.0);
    EXPECT_NEAR(walking.y, centre.y + 24.0f * ZOOM, 2.0);

    // Standing still the look-ahead has gone; the kick then pushes the view right, which carries the body
    // left on screen by the kick's pixels after one frame of springing back (6 px to 5.68 px), not by
    // twice that at this zoom.
    Vector2 kicked = body_centre(kick);
    EXPECT_NEAR(kicked.x, centre.x - 5.68f, 1.0);
    EXPECT_NEAR(kicked.y, centre.y + 24.0f * ZOOM, 2.0);
}
