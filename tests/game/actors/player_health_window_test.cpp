// What a player shows of its health, drawn in a real window, left to right: one standing as it is, one
// just bitten and flushed red, one that crossed two levels at once under a web with the texts floating
// over it, one fallen, and one just risen in its golden glow.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int CELL_W = 260;
constexpr int W = CELL_W * 5, H = 300;
constexpr float FEET_Y = 230.0f;
enum Cell { STANDING, BITTEN, LEVELLED, FALLEN, RISEN };
std::string SHOT;
const Color GROUND(0.16f, 0.2f, 0.17f);

Vector2 feet(int cell) {
    return Vector2(CELL_W * cell + CELL_W / 2.0f, FEET_Y);
}

void frames(SceneTree& tree, int n) {
    for (int i = 0; i < n; ++i) tree.advance(SceneTree::PHYSICS_STEP);
}

int draw_health_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel player health", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(W), static_cast<float>(H)));
    tree.get_root_viewport()->set_clear_color(GROUND);
    std::vector<Player*> players;
    for (int i = STANDING; i <= RISEN; ++i) {
        auto* p = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        p->set_position(feet(i));
        tree.get_root()->add_child(p);
        p->take_role(StringName("ranger"));
        if (p->animation()->get_frames()->is_placeholder()) return 3;
        players.push_back(p);
    }
    players[FALLEN]->health = 4;
    players[FALLEN]->receive_hit(Vector2(1, 0), nullptr);
    players[RISEN]->health = 4;
    players[RISEN]->receive_hit(Vector2(-1, 0), nullptr);
    frames(tree, 60);
    players[RISEN]->revive(feet(RISEN));
    players[LEVELLED]->apply_web();
    players[LEVELLED]->add_experience(Player::experience_for(3));
    players[BITTEN]->receive_hit(Vector2(1, 0), nullptr);
    // The blow's push is undone, so the figure stays in its cell for the picture.
    players[BITTEN]->velocity = Vector2();
    frames(tree, 3);
    players[BITTEN]->set_position(feet(BITTEN));
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// The mean colour of what is painted over the ground in a box of the picture, and how much is painted.
struct Paint {
    Color mean;
    int count = 0;
};

Paint painted(const Image& shot, int x0, int y0, int x1, int y1) {
    Paint p;
    float r = 0, g = 0, b = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Color c = shot.get_pixel(x, y);
            if (std::abs(c.r - GROUND.r) + std::abs(c.g - GROUND.g) + std::abs(c.b - GROUND.b) < 0.12f)
                continue;
            r += c.r;
            g += c.g;
            b += c.b;
            ++p.count;
        }
    if (p.count) p.mean = Color(r / p.count, g / p.count, b / p.count);
    return p;
}

Paint figure(const Image& shot, int cell) {
    const Vector2 at = feet(cell);
    return painted(shot, static_cast<int>(at.x) - 40, static_cast<int>(at.y) - 80,
                   static_cast<int>(at.x) + 40, static_cast<int>(at.y) + 8);
}

// Pixels of the gold of experience texts in a band above a cell's player.
int gold_above(const Image& shot, int cell) {
    int gold = 0;
    const int cx = static_cast<int>(feet(cell).x);
    for (int y = 40; y < static_cast<int>(FEET_Y) - 110; ++y)
        for (int x = cx - CELL_W / 2; x < cx + CELL_W / 2; ++x) {
            Color c = shot.get_pixel(x, y);
            if (c.r > 0.8f && c.g > 0.6f && c.b < 0.6f && c.r - c.b > 0.3f) ++gold;
        }
    return gold;
}

}  // namespace

TEST(PlayerHealthWindow, HurtFallingRisingAndLevelsShowOnTheFigure) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_player_health_" + std::to_string(getpid()) + ".png";
    int code = run_windowed_child(draw_health_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the health screenshot: %s\n", SHOT.c_str());

    const Paint standing = figure(shot, STANDING);
    ASSERT_GT(standing.count, 300);
    const Paint bitten = figure(shot, BITTEN);
    // Flushed red: more red against green than the same figure untouched.
    EXPECT_GT(bitten.mean.r / (bitten.mean.g + 0.01f), 1.3f * standing.mean.r / (standing.mean.g + 0.01f));
    const Paint fallen = figure(shot, FALLEN);
    EXPECT_GT(fallen.count, 150);
    EXPECT_LT(fallen.mean.g, standing.mean.g);
    const Paint risen = figure(shot, RISEN);
    EXPECT_GT(risen.mean.r + risen.mean.g + risen.mean.b,
              1.2f * (standing.mean.r + standing.mean.g + standing.mean.b));
    // The two level-up texts float in gold over the levelled player and nowhere else.
    EXPECT_GT(gold_above(shot, LEVELLED), 40);
    EXPECT_EQ(gold_above(shot, STANDING), 0);
}
