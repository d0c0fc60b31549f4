// Three tar pots by the fire at night, full, half spent and nearly spent, with a spider wading in the last
// and the half one's label under the pointer, and the camp's night watch beside the fire with its bell in
// mid-swing, drawn in a real window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/building/blueprint.h"
#include "game/building/night_watch.h"
#include "game/building/tar_pot.h"
#include "game/game_scenes.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "tests/game/actors/nightmare_spider_test_access.h"
#include "tests/support/canvas_window.h"
#include "tests/support/night_scene.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 800, H = 480;
constexpr float ZOOM = 1.6f;
const Vector2 VIEW_CENTRE(40, 0);
std::string SHOT;
const Color GROUND(0.42f, 0.5f, 0.34f);
const Color NIGHT(0.07f, 0.07f, 0.11f);
const Vector2 POTS[3] = {{20, 80}, {110, 80}, {200, 80}};
const int64_t USES[3] = {30, 15, 3};

Vector2 on_screen(Vector2 world) {
    return (world - VIEW_CENTRE) * ZOOM + Vector2(W / 2.0f, H / 2.0f);
}

int draw_tar_and_watch() {
    CanvasWindow window;
    if (int failed = window.open("quorvel tar pots", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    Node2D* entities = lay_night_scene(tree, Vector2(W, H), ZOOM, GROUND, NIGHT, VIEW_CENTRE);
    Node* root = tree.get_root();
    auto* fire = static_cast<Campfire*>(Campfire::make_scene());
    entities->add_child(fire);
    auto* camera = new Camera2D();
    camera->set_position(VIEW_CENTRE);
    camera->set_zoom(Vector2(ZOOM, ZOOM));
    root->add_child(camera);
    NightWatch* watch = NightWatch::raise(entities);
    if (!watch) return 3;
    TarPot* pots[3] = {};
    for (int i = 0; i < 3; ++i) {
        pots[i] = static_cast<TarPot*>(Blueprint::find(Blueprint::TAR)->create(0));
        pots[i]->set_position(POTS[i]);
        entities->add_child(pots[i]);
        pots[i]->uses_left = USES[i];
    }
    auto* spider = new NightmareSpider();
    spider->set_breed(NightmareSpider::STALKER);
    spider->set_variant(NightmareSpider::NORMAL);
    spider->set_position(POTS[2] + Vector2(90, 0));
    spider->destination = POTS[2] + Vector2(90, 0);
    entities->add_child(spider);
    spider->health = 100000;
    for (int i = 0; i < 60; ++i) tree.advance(1.0 / 60.0);
    spider->set_position(POTS[2] + Vector2(8, 0));
    spider->destination = POTS[2] + Vector2(8, 0);
    auto motion = std::make_shared<InputEventMouseMotion>();
    motion->position = on_screen(POTS[1] + Vector2(4, -4));
    Input::get_singleton()->parse_input_event(motion);
    // Into the pool; the bell near the far end of its first swing.
    for (int i = 0; i < 9; ++i) tree.advance(1.0 / 60.0);
    watch->toll();
    for (int i = 0; i < 11; ++i) tree.advance(1.0 / 60.0);
    if (pots[2]->uses_left != 2 || NightmareSpiderTestAccess::slowed(*spider) <= 0.0) return 4;
    if (!pots[1]->get_label()->is_visible() || pots[1]->get_label()->get_text() != "TAR 15/30") return 6;
    if (std::abs(watch->get_bell()->get_rotation()) < 0.1) return 7;
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// How dark a box about a screen point is against the lit ground: the count of pixels darker than `below`.
int dark(const Image& shot, Vector2 at, int half_w, int half_h, float below) {
    int n = 0;
    for (int dy = -half_h; dy <= half_h; ++dy)
        for (int dx = -half_w; dx <= half_w; ++dx) {
            const Color c = shot.get_pixel(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            if (c.r + c.g + c.b < below) ++n;
        }
    return n;
}

}  // namespace

TEST(TarPotWindow, PotsFullHalfAndNearlySpentAndTheWatchsBellSwingingByTheFire) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_tar_pots_" + std::to_string(getpid()) + ".png";
    const int code = run_windowed_child(draw_tar_and_watch, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the tar pots' screenshot: %s\n", SHOT.c_str());
    // Each pool is a dark blot on the firelit ground, smaller as it is spent.
    int blots[3] = {};
    for (int i = 0; i < 3; ++i) blots[i] = dark(shot, on_screen(POTS[i]), 40, 20, 0.5f);
    EXPECT_GT(blots[0], 800);
    EXPECT_GT(blots[0], blots[1] + 200);
    EXPECT_GT(blots[2], 300) << "the spent pool with the spider in it";
    // The bell hangs over the post, away from the fire's light on the ground between them.
    const Vector2 bell = on_screen(NightWatch::CAMP_SPOT + Vector2(0, -40));
    EXPECT_GT(dark(shot, bell, 12, 10, 3.0f) - dark(shot, bell, 12, 10, 1.2f), 40) << "the bell's gold";
}
