// The harvest props at night in a real window, lit by one warm light: both boulders whole, cracked and
// broken into rubble, the seven chests and an opened one, a glinting backpack and five grave crosses with
// none to four candles burning. Each must stand on its foot where it is placed, the cracked rocks and the
// opened chest darker than their whole twins, and the candles' flames burn over the candles that are lit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/io/resource_loader.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/props/backpack_pickup.h"
#include "game/props/boulder.h"
#include "game/props/chest.h"
#include "game/props/grave_cross.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/night_scene.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 960, H = 440;
constexpr float ZOOM = 1.5f;
const Color GROUND(0.36f, 0.42f, 0.3f);
const Color NIGHT(0.09f, 0.09f, 0.14f);
std::string SHOT;

// Whole rocks on the left and their cracked twins mirrored on the right of the light, the rubble and the
// backpack between them.
constexpr Vector2 WHOLE[2] = {{-280, -90}, {-190, -90}};
constexpr Vector2 CRACKED[2] = {{280, -90}, {190, -90}};
constexpr Vector2 RUBBLE[2] = {{-100, -90}, {100, -90}};
constexpr Vector2 BACKPACK{0, -90};
// The seven chests by tier, and an opened Common chest mirroring the closed one.
constexpr float CHEST_Y = 10;
constexpr float CHEST_X[7] = {-280, -200, -120, -40, 40, 120, 200};
constexpr Vector2 OPENED{280, CHEST_Y};
constexpr float CROSS_Y = 110;
constexpr float CROSS_X[5] = {-220, -110, 0, 110, 220};

Vector2 to_screen(Vector2 world) {
    return world * ZOOM + Vector2(W / 2.0f, H / 2.0f);
}

int draw_props_at_night() {
    CanvasWindow window;
    if (int failed = window.open("quorvel harvest props", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    Node2D* entities = lay_night_scene(tree, Vector2(W, H), ZOOM, GROUND, NIGHT);
    Node* root = tree.get_root();
    // A warm light over the middle, reaching the props' light mask as well as the ground's.
    auto* light = new PointLight2D();
    light->set_texture(ResourceLoader::load<Texture2D>("assets/lighting/soft_light"));
    light->set_texture_scale(6.0);
    light->set_energy(1.3);
    light->set_color(Color(1.0f, 0.8f, 0.6f));
    light->set_item_cull_mask(3);
    light->set_position(Vector2(0, -20));
    root->add_child(light);
    auto* camera = new Camera2D();
    camera->set_zoom(Vector2(ZOOM, ZOOM));
    root->add_child(camera);

    std::vector<Boulder*> cracked, broken;
    auto rock = [&](int form, Vector2 at) {
        auto* b = new Boulder();
        b->form = form;
        b->set_position(at);
        entities->add_child(b);
        return b;
    };
    for (int form = 0; form < 2; ++form) {
        rock(form, WHOLE[form]);
        cracked.push_back(rock(form, CRACKED[form]));
        broken.push_back(rock(form, RUBBLE[form]));
    }
    auto* backpack = new BackpackPickup();
    backpack->set_position(BACKPACK);
    entities->add_child(backpack);
    for (int tier = 0; tier < 7; ++tier) {
        auto* c = new Chest();
        c->set_rarity(tier);
        c->set_position(Vector2(CHEST_X[tier], CHEST_Y));
        entities->add_child(c);
    }
    auto* opened = new Chest();
    opened->set_position(OPENED);
    entities->add_child(opened);
    for (int lit = 0; lit < 5; ++lit) {
        auto* cross = new GraveCross();
        cross->set_position(Vector2(CROSS_X[lit], CROSS_Y));
        entities->add_child(cross);
        cross->set_lit(lit);
    }
    // The opener stands out of the picture.
    auto* opener = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    opener->set_position(Vector2(0, 900));
    entities->add_child(opener);
    tree.advance(1.0 / 60.0);

    // Cracked to seven tenths of its toughness by bare hands, and broken outright.
    for (Boulder* b : cracked)
        for (int64_t i = 0; i < b->stats().toughness * 7 / 10; ++i)
            b->receive_strike(1, nullptr, Vector2(1, 0));
    for (Boulder* b : broken)
        while (!b->broken) b->receive_strike(1, nullptr, Vector2(1, 0));
    opened->interact(opener);
    // Past the opened chest's darkening and the rubble's settling, at the backpack's first sparkle.
    for (int i = 0; i < 65; ++i) tree.advance(1.0 / 60.0);
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

float brightness(Color c) {
    return c.r + c.g + c.b;
}

struct Paint {
    int painted = 0;
    float light = 0.0f;
};
// Over a box of world pixels about a foot: how many differ from the ground beneath the foot, their summed
// brightness.
Paint paint_in(const Image& shot, Vector2 foot, Rect2 box) {
    const Vector2 below = to_screen(foot + Vector2(0, 22));
    const Color bg = shot.get_pixel(static_cast<int>(below.x), static_cast<int>(below.y));
    Paint p;
    const Vector2 from = to_screen(foot + box.position), to = to_screen(foot + box.position + box.size);
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const Color c = shot.get_pixel(x, y);
            const float d = std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b);
            if (d > 0.1f) {
                ++p.painted;
                p.light += brightness(c);
            }
        }
    return p;
}

}  // namespace

TEST(HarvestPropsWindow, RocksChestsABackpackAndCrossesStandWhereTheyArePlaced) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_harvest_props_" + std::to_string(getpid()) + ".png";
    const int code = run_windowed_child(draw_props_at_night, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the harvest props' screenshot: %s\n", SHOT.c_str());

    for (int form = 0; form < 2; ++form) {
        SCOPED_TRACE(form);
        const float w = Boulder::FORMS[form].width;
        const Rect2 rock(-w / 2, -w * 0.7f, w, w * 0.7f);
        const Paint whole = paint_in(shot, WHOLE[form], rock), cracked = paint_in(shot, CRACKED[form], rock);
        EXPECT_GT(whole.painted, 200);
        EXPECT_GT(cracked.painted, 200);
        // Mirrored about the light, the cracked rock shows darker for its tint alone.
        EXPECT_LT(cracked.light / cracked.painted, 0.92f * whole.light / whole.painted);
        EXPECT_GT(paint_in(shot, RUBBLE[form], Rect2(-20, -30, 40, 30)).painted, 100) << "no rubble";
        EXPECT_LT(paint_in(shot, RUBBLE[form], Rect2(-20, -30, 40, 30)).painted, whole.painted);
    }
    const Rect2 chest_box(-23, -36, 46, 36);
    for (int tier = 0; tier < 7; ++tier) {
        SCOPED_TRACE(tier);
        EXPECT_GT(paint_in(shot, Vector2(CHEST_X[tier], CHEST_Y), chest_box).painted, 300);
    }
    const Paint closed = paint_in(shot, Vector2(CHEST_X[0], CHEST_Y), chest_box);
    const Paint open = paint_in(shot, OPENED, chest_box);
    EXPECT_GT(open.painted, 300);
    EXPECT_LT(open.light / open.painted, 0.85f * closed.light / closed.painted);
    EXPECT_GT(paint_in(shot, BACKPACK, Rect2(-15, -30, 30, 30)).painted, 200);
    // The backpack's sparkle, above its middle.
    int sparkle = 0;
    const Vector2 from = to_screen(BACKPACK + Vector2(-10, -28)), to = to_screen(BACKPACK + Vector2(10, -6));
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x)
            if (brightness(shot.get_pixel(x, y)) > 2.6f) ++sparkle;
    EXPECT_GT(sparkle, 3) << "the backpack does not glint";
    for (int lit = 0; lit < 5; ++lit) {
        SCOPED_TRACE(lit);
        const Vector2 foot(CROSS_X[lit], CROSS_Y);
        EXPECT_GT(paint_in(shot, foot, Rect2(-22, -64, 44, 60)).painted, 400) << "no cross";
        // The first `lit` candles burn: a flame 19 px above each one's foot, brighter than the ground
        // beside it.
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const Vector2 flame = to_screen(foot + GraveCross::CANDLE_SPOTS[i] - Vector2(0, 19));
            const Vector2 beside = to_screen(foot + GraveCross::CANDLE_SPOTS[i] - Vector2(8, 19));
            const float glow =
                brightness(shot.get_pixel(static_cast<int>(flame.x), static_cast<int>(flame.y))) -
                brightness(shot.get_pixel(static_cast<int>(beside.x), static_cast<int>(beside.y)));
            if (i < lit) {
                EXPECT_GT(glow, 0.6f);
            } else {
                EXPECT_LT(glow, 0.1f);
            }
        }
    }
}
