// The melee callings' skill visuals drawn in a real window: a sword slinger spinning inside its steel
// ring, swords of light falling, landing and fading, and the direwolf beside a wild knight. The ring must
// shine round the slinger, each sword must light its own spot, and the wolf must stand as a figure.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/fx/verdict_fx.h"
#include "game/game_scenes.h"
#include "game/items/player_class.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 800, H = 420;
std::string SHOT;
const Color GROUND(0.16f, 0.2f, 0.17f);
const Vector2 SLINGER(130, 260);
// Swords dropped at these points, 0.1, 0.2 and 0.45 s before the picture: falling, just landed, fading.
const Vector2 SWORDS[3] = {Vector2(320, 380), Vector2(440, 380), Vector2(560, 380)};
const double SWORD_AGES[3] = {0.1, 0.2, 0.45};
const Vector2 KNIGHT(620, 200);
const Vector2 WOLF(730, 200);

Player* player(Node* entities, const StringName& role, Vector2 at) {
    auto* p = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    p->set_position(at);
    entities->add_child(p);
    p->take_role(role);
    return p;
}

int draw_skills_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel melee skills", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);
    Player* slinger = player(entities, PlayerClass::SWORD_SLINGER, SLINGER);
    player(entities, PlayerClass::WILD_KNIGHT, KNIGHT);
    Player* wolf = player(entities, PlayerClass::WILD_KNIGHT, WOLF);
    tree.advance(SceneTree::PHYSICS_STEP);
    slinger->cast(PlayerClass::E, SLINGER + Vector2(100, 0));
    wolf->cast(PlayerClass::Q, WOLF);
    int step = 0;
    const int frames = 30;
    for (; step < frames; ++step) {
        for (int k = 0; k < 3; ++k)
            if (step == frames - static_cast<int>(SWORD_AGES[k] * 60.0 + 0.5))
                VerdictFx::play(entities, SWORDS[k]);
        tree.advance(SceneTree::PHYSICS_STEP);
    }
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// How many pixels of a box round a point are brighter than the ground by far.
int bright(const Image& shot, Vector2 centre, int half_w, int half_h) {
    int n = 0;
    for (int dy = -half_h; dy <= half_h; ++dy)
        for (int dx = -half_w; dx <= half_w; ++dx) {
            const int x = static_cast<int>(centre.x) + dx, y = static_cast<int>(centre.y) + dy;
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const Color c = shot.get_pixel(x, y);
            if (c.r + c.g + c.b > 1.6f) ++n;
        }
    return n;
}

int painted(const Image& shot, Vector2 feet) {
    int n = 0;
    for (int dy = -90; dy <= 0; ++dy)
        for (int dx = -45; dx <= 45; ++dx) {
            const Color c = shot.get_pixel(static_cast<int>(feet.x) + dx, static_cast<int>(feet.y) + dy);
            if (std::abs(c.r - GROUND.r) + std::abs(c.g - GROUND.g) + std::abs(c.b - GROUND.b) > 0.12f) ++n;
        }
    return n;
}

}  // namespace

TEST(MeleeSkillsWindow, TheSteelRingTheSwordsOfLightAndTheDirewolfShow) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_melee_skills_" + std::to_string(getpid()) + ".png";
    int code = run_windowed_child(draw_skills_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the melee skills' screenshot: %s\n", SHOT.c_str());
    // The ring lies flat round the slinger's middle, 92 px out to either side.
    const Vector2 middle = SLINGER + Vector2(0, -22);
    EXPECT_GT(bright(shot, middle + Vector2(-92, 0), 10, 46) + bright(shot, middle + Vector2(92, 0), 10, 46),
              20);
    // The falling sword is still high above its point; the landed ones light the ground at theirs.
    EXPECT_GT(bright(shot, SWORDS[0] + Vector2(0, -280), 14, 90), 20);
    EXPECT_GT(bright(shot, SWORDS[1], 40, 20), 20);
    EXPECT_GT(bright(shot, SWORDS[1], 40, 20), bright(shot, SWORDS[2], 40, 20)) << "the older one has faded";
    // Both the knight and the wolf are drawn.
    EXPECT_GT(painted(shot, KNIGHT), 400);
    EXPECT_GT(painted(shot, WOLF), 400);
}
