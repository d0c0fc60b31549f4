// The Entity lurking just beyond the campfire's ward ring at night, drawn in a real window from its
// generated frames: a dark figure with burning eyes over its red aura, plain against the dim ground.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/resource_loader.h"
#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 960;
constexpr int H = 540;
const char* SHOT = "/tmp/quorvel_the_entity_at_the_light.png";
// Where it lurks: the ward's edge of a fire at level 1 plus its margin.
const Vector2 LURK(510, 0);
const Vector2 VIEW(300, -40);

int draw_entity_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel entity", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(Color(0, 0, 0));
    auto* world = new Node2D();
    world->set_name("World");
    tree.get_root()->add_child(world);
    auto* night = new CanvasModulate();
    night->set_color(Color(0.07f, 0.07f, 0.11f));
    world->add_child(night);
    auto camera = new Camera2D();
    camera->set_position(VIEW);
    world->add_child(camera);
    camera->make_current();
    auto ground_image = std::make_shared<Image>(W + 200, H + 200);
    ground_image->fill(Color(0.42f, 0.5f, 0.36f));
    auto* ground = new Sprite2D();
    ground->set_texture(ImageTexture::create_from_image(ground_image));
    ground->set_position(VIEW);
    // Where the forest's terrain lies, under the ward ring.
    ground->set_z_index(-2);
    world->add_child(ground);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    entities->set_y_sort_enabled(true);
    world->add_child(entities);
    // The real fire, with its light, flames and ward ring.
    auto* fire = static_cast<Campfire*>(Campfire::make_scene());
    entities->add_child(fire);
    auto* player = new Player();
    player->set_position(Vector2(120, 30));
    entities->add_child(player);
    auto* entity = new TheEntity();
    entity->setup(player, fire);
    world->add_child(entity);
    for (int s = 0; s < TheEntity::STATE_COUNT; ++s)
        for (int v = 0; v < static_cast<int>(TheEntity::VIEWS.size()); ++v) {
            auto texture = ResourceLoader::load<Texture2D>(TheEntity::frame_path(s, v, 0));
            if (!texture || texture->is_placeholder()) return 3;
        }
    Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
    // Past its rise and its fade, standing where it lurks, looking toward the fire.
    for (int i = 0; i < 170; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    entity->set_global_position(LURK);
    for (int i = 0; i < 20; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    if (!entity->is_visible() || entity->hunting) return 4;
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    Services::dimension_manager(&tree)->set_realm(DimensionManager::FOREST);
    return shot->save_png(SHOT) == OK ? 0 : 5;
}

Vector2 on_screen(Vector2 world) {
    return world - VIEW + Vector2(W / 2.0f, H / 2.0f);
}

}  // namespace

TEST(TheEntityWindow, LurksAtTheEdgeOfTheLightWithBurningEyes) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    std::remove(SHOT);
    int code = run_windowed_child(draw_entity_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_NE(code, 3) << "a frame drew the loader's placeholder";
    ASSERT_NE(code, 4) << "the Entity was not standing and lurking";
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT), OK);
    std::printf("the Entity's screenshot: %s\n", SHOT);
    // Its figure: 165 px wide, standing on its feet at the lurking point.
    const Vector2 feet = on_screen(LURK);
    int dark = 0, glowing = 0;
    float reddest = 0.0f;
    for (int y = static_cast<int>(feet.y) - 150; y < static_cast<int>(feet.y); ++y)
        for (int x = static_cast<int>(feet.x) - 80; x < static_cast<int>(feet.x) + 80; ++x) {
            const Color c = shot.get_pixel(x, y);
            if (c.r + c.g + c.b < 0.12f) ++dark;
            if (c.r > 0.85f && c.g > 0.3f) ++glowing;
            reddest = std::max(reddest, c.r - (c.g + c.b) / 2.0f);
        }
    // A body darker than the lit ground, eyes that burn and an aura that glows red.
    EXPECT_GT(dark, 400);
    EXPECT_GT(glowing, 2);
    EXPECT_GT(reddest, 0.3f);
    // The camp beyond it stays lit: the fire's light reaches its feet and far past the fire.
    const Color camp =
        shot.get_pixel(static_cast<int>(on_screen(Vector2(200, 0)).x), static_cast<int>(feet.y));
    const Color dark_beyond = shot.get_pixel(W - 5, 5);
    EXPECT_GT(camp.r + camp.g + camp.b, dark_beyond.r + dark_beyond.g + dark_beyond.b);
}
