// The atlas of the generated valley in a real window: its terrain under its fog, scaled up, after the
// player has walked out from the camp.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/world/world.h"
#include "game/world/world_map.h"
#include "tests/support/canvas_window.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int ZOOM = 2;
constexpr int W = 512 * ZOOM;
constexpr int H = 336 * ZOOM;
// The walk: east from the camp along the trail, then north into the woods.
const Vector2 WALK_EAST{1400.0f, 90.0f};
const Vector2 WALK_NORTH{1400.0f, -900.0f};

std::string shot_path() {
    return (std::filesystem::temp_directory_path() / "quorvel_world_map.png").string();
}

Sprite2D* layer_of(const std::shared_ptr<ImageTexture>& texture) {
    auto* sprite = new Sprite2D();
    sprite->set_texture(texture);
    sprite->set_centered(false);
    sprite->set_scale(Vector2(ZOOM, ZOOM));
    sprite->set_texture_filter(Texture2D::FILTER_NEAREST);
    return sprite;
}

int draw_atlas() {
    CanvasWindow window;
    if (int failed = window.open("quorvel atlas", W, H)) return failed;
    register_game_scenes();
    SceneTree tree;
    Services::install(tree);
    tree.get_root_viewport()->set_size(Vector2(W, H));
    // Straight into play, as a restart opens the run, so the world does not wait behind the title.
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("ranger"));
    if (tree.change_scene(World::SCENE) != OK) return 3;
    tree.advance(SceneTree::PHYSICS_STEP);
    auto* world = dynamic_cast<World*>(tree.get_current_scene());
    auto* atlas = world ? world->get_node_as<WorldMap>("WorldMap") : nullptr;
    auto* player = world ? world->get_node_as<Player>("Entities/Player") : nullptr;
    if (!atlas || !player) return 4;
    Vector2 at = player->get_global_position();
    for (const Vector2& to : {WALK_EAST, WALK_NORTH}) {
        while (at.distance_to(to) > 8.0f) {
            at = at.move_toward(to, 8.0f);
            player->set_global_position(at);
            tree.advance(SceneTree::PHYSICS_STEP);
        }
    }
    // The atlas over everything, as the atlas screen lays it: the fog over the terrain.
    auto* screen = new CanvasLayer();
    screen->set_layer(50);
    screen->add_child(layer_of(atlas->terrain));
    screen->add_child(layer_of(atlas->fog));
    tree.get_root()->add_child(screen);
    tree.advance(SceneTree::PHYSICS_STEP);
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    if (window.backend.read_pixels(W, H)->save_png(shot_path()) != OK) return 5;
    window.display.swap_buffers();
    return 0;
}

bool is_fog(Color c) {
    const Color fog = WorldMap::FOG;
    return std::abs(c.r - fog.r) < 0.02f && std::abs(c.g - fog.g) < 0.02f && std::abs(c.b - fog.b) < 0.02f;
}

Color shot_at(const Image& shot, Vector2 world) {
    const Vector2 atlas = WorldMap::to_map(world) * static_cast<float>(ZOOM);
    return shot.get_pixel(static_cast<int>(atlas.x), static_cast<int>(atlas.y));
}

}  // namespace

TEST(WorldMapWindow, TheWalkFromTheCampShowsTheValleyUnderItsFog) {
    std::string why;
    int code = run_windowed_child(draw_atlas, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(shot_path()), OK);
    std::printf("the atlas screenshot: %s\n", shot_path().c_str());
    // Where the player walked the terrain shows: the camp's clearing, the trail, the woods to the north.
    for (const Vector2& walked : {Vector2(60, 60), WALK_EAST, WALK_NORTH, Vector2(700, 100)}) {
        SCOPED_TRACE(std::to_string(walked.x) + ", " + std::to_string(walked.y));
        EXPECT_FALSE(is_fog(shot_at(shot, walked)));
    }
    // Far from the walk the fog still covers it.
    for (const Vector2& unseen : {Vector2(-3000, -2000), Vector2(3500, 2200), Vector2(-1500, 1500)}) {
        SCOPED_TRACE(std::to_string(unseen.x) + ", " + std::to_string(unseen.y));
        EXPECT_TRUE(is_fog(shot_at(shot, unseen)));
    }
}
