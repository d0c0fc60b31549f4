// The quest's characters at night in a real window: a stray dog shivering where it was found, another
// trotting after a player, and the Alchemist by the campfire with her speech box above her head. Each must
// be painted where it stands, and the box must show her name in the accent colour over her.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "engine/ui/panel_container.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/game_scenes.h"
#include "game/props/campfire.h"
#include "game/quests/alchemist.h"
#include "game/quests/stray_dog.h"
#include "game/services/services.h"
#include "game/ui/npc_speech.h"
#include "tests/support/canvas_window.h"
#include "tests/support/night_scene.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 1280, H = 720;
constexpr float ZOOM = 1.8f;
const Color GROUND(0.32f, 0.38f, 0.28f);
const Color NIGHT(0.16f, 0.16f, 0.22f);
constexpr Vector2 CAMERA{-60, 0};
constexpr Vector2 SHIVERING{-300, 60};
constexpr Vector2 LEADER_FROM{-60, -70};
std::string SHOT;
// Where the following dog and the Alchemist stood when the picture was taken.
Vector2 following_at;

Vector2 to_screen(Vector2 world) {
    return (world - CAMERA) * ZOOM + Vector2(W / 2.0f, H / 2.0f);
}

int draw_followers_at_night() {
    CanvasWindow window;
    if (int failed = window.open("quorvel followers", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    Node* root = tree.get_root();
    Node2D* entities = lay_night_scene(tree, Vector2(W, H), ZOOM, GROUND, NIGHT, CAMERA);
    auto* fire = static_cast<Campfire*>(Campfire::make_scene());
    entities->add_child(fire);
    fire->feed(40);
    auto* camera = new Camera2D();
    camera->set_position(CAMERA);
    camera->set_zoom(Vector2(ZOOM, ZOOM));
    root->add_child(camera);

    auto* shivering = new StrayDog();
    shivering->set_position(SHIVERING);
    entities->add_child(shivering);
    auto* leader = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    leader->set_position(LEADER_FROM);
    entities->add_child(leader);
    leader->take_role(StringName("ranger"));
    auto* following = new StrayDog();
    following->set_position(LEADER_FROM + Vector2(-150, 20));
    entities->add_child(following);
    following->follow(leader);
    auto* alchemist = new Alchemist();
    alchemist->fire = fire;
    entities->add_child(alchemist);
    alchemist->follow(leader);
    tree.advance(1.0 / 60.0);
    // Past her journey home; the leader walks east all the while, so the dog behind trots after.
    for (int i = 0; i < 150; ++i) {
        leader->set_position(leader->get_position() + Vector2(0.9f, 0.0f));
        tree.advance(1.0 / 60.0);
    }
    alchemist->say({"Keep the fire fed, and stay in its light."});
    for (int i = 0; i < 20; ++i) {
        leader->set_position(leader->get_position() + Vector2(0.9f, 0.0f));
        tree.advance(1.0 / 60.0);
    }
    following_at = following->get_global_position();
    if (alchemist->get_state() != Follower::HOME || !following->animation->is_walking()) return 6;
    CanvasRenderer renderer(&tree);
    // The same moment without the box and with it: what differs is the box alone.
    auto* speech = dynamic_cast<NpcSpeech*>(alchemist->get_speech());
    if (!speech || !speech->is_showing()) return 6;
    speech->get_box()->hide();
    renderer.render(window.backend);
    std::shared_ptr<Image> bare = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    speech->get_box()->show();
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    if (shot->save_png(SHOT.c_str()) != OK || bare->save_png((SHOT + ".bare.png").c_str()) != OK) return 5;
    // The parent reads where the following dog stood from beside the picture.
    FILE* side = std::fopen((SHOT + ".at").c_str(), "w");
    if (!side) return 5;
    std::fprintf(side, "%f %f\n", following_at.x, following_at.y);
    std::fclose(side);
    return 0;
}

// Pixels in a box of world pixels about a foot that differ from the ground just below the foot.
int painted(const Image& shot, Vector2 foot, Rect2 box) {
    const Vector2 below = to_screen(foot + Vector2(0, 30));
    const Color bg = shot.get_pixel(static_cast<int>(below.x), static_cast<int>(below.y));
    int n = 0;
    const Vector2 from = to_screen(foot + box.position), to = to_screen(foot + box.position + box.size);
    for (int y = static_cast<int>(from.y); y < static_cast<int>(to.y); ++y)
        for (int x = static_cast<int>(from.x); x < static_cast<int>(to.x); ++x) {
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const Color c = shot.get_pixel(x, y);
            if (std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 0.1f) ++n;
        }
    return n;
}

}  // namespace

TEST(FollowerWindow, TheDogsAndTheAlchemistStandWhereTheyAreWithHerBoxOverHer) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_followers_" + std::to_string(getpid()) + ".png";
    const int code = run_windowed_child(draw_followers_at_night, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed (6: she was not home or the dog not walking)";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the followers' screenshot: %s\n", SHOT.c_str());
    Vector2 trotting;
    FILE* side = std::fopen((SHOT + ".at").c_str(), "r");
    ASSERT_NE(side, nullptr);
    ASSERT_EQ(std::fscanf(side, "%f %f", &trotting.x, &trotting.y), 2);
    std::fclose(side);

    const Rect2 dog_box(-26, -40, 52, 40);
    EXPECT_GT(painted(shot, SHIVERING, dog_box), 300) << "no shivering dog";
    EXPECT_GT(painted(shot, trotting, dog_box), 300) << "no following dog";
    const Vector2 home = Vector2(96, 52);
    EXPECT_GT(painted(shot, home, Rect2(-22, -74, 44, 74)), 600) << "no Alchemist";
    // The box: a block of pixels above her head, centred on it, with her name in the accent colour.
    Image bare;
    ASSERT_EQ(bare.load_png((SHOT + ".bare.png").c_str()), OK);
    const Vector2 head = to_screen(home - Vector2(0, 90));
    int changed = 0, below = 0, accent = 0;
    int left = W, right = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color a = shot.get_pixel(x, y), b = bare.get_pixel(x, y);
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.02f) continue;
            ++changed;
            if (y > head.y + 12) ++below;
            left = std::min(left, x);
            right = std::max(right, x);
            // Warm amber, unlike the pale line and the dark fill.
            if (a.r > 0.45f && a.r - a.b > 0.25f && a.g > a.b) ++accent;
        }
    EXPECT_GT(changed, 280 * 40);
    EXPECT_EQ(below, 0);
    EXPECT_NEAR((left + right) / 2.0f, head.x, 8.0f);
    EXPECT_GT(accent, 15) << "no speaker's name";
}
