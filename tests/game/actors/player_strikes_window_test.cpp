// A cleric's smite and an engineer mending a worn structure, drawn in a real window just after their
// blows: the ring of light must stand where the smite lands and the mended structure must read less worn
// than the one left alone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/scene/canvas_renderer.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/building/structure.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/outlines.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 640, H = 320;
std::string SHOT;
const Color GROUND(0.16f, 0.2f, 0.17f);
const Color PLANKS(0.8f, 0.8f, 0.8f);
const Vector2 CLERIC(140, 180);
const Vector2 ENGINEER(440, 180);
const Vector2 MENDED(500, 180);
const Vector2 LEFT_ALONE(560, 260);

Structure* worn_structure(Node* parent, Vector2 at) {
    auto* s = new Structure();
    s->max_health = 120;
    s->set_position(at);
    auto* look = new Polygon2D();
    look->set_polygon(box_outline(Vector2(30, 30)));
    look->set_color(PLANKS);
    s->add_child(look);
    parent->add_child(s);
    s->health = 20;
    s->set_modulate(s->worn_tint());
    return s;
}

int draw_strikes_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel strikes", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);
    auto* cleric = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    cleric->set_position(CLERIC);
    entities->add_child(cleric);
    cleric->take_role("cleric");
    auto* engineer = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    engineer->set_name("Engineer");
    engineer->set_position(ENGINEER);
    entities->add_child(engineer);
    engineer->take_role("engineer");
    worn_structure(entities, MENDED);
    worn_structure(entities, LEFT_ALONE);
    tree.advance(SceneTree::PHYSICS_STEP);
    if (!cleric->begin_swing({1, 0}) || !engineer->begin_swing({1, 0})) return 3;
    // A few ticks past the later impact (the hammer's), so the ring has grown and the text has risen a
    // little.
    for (int i = 0; i < 24; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

float brightness(const Image& shot, Vector2 at, int half) {
    float sum = 0.0f;
    int n = 0;
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const Color c = shot.get_pixel(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            sum += c.r + c.g + c.b;
            ++n;
        }
    return sum / static_cast<float>(n);
}

}  // namespace

TEST(PlayerStrikesWindow, TheSmiteLightsWhereItLandsAndTheMendedStructureLooksLessWorn) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_strikes_" + std::to_string(getpid()) + ".png";
    int code = run_windowed_child(draw_strikes_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the strikes' screenshot: %s\n", SHOT.c_str());
    // The prayer book reaches 100 px: the smite lands 75 px ahead. Its ring is pale gold on dark ground;
    // the same spot on the other side of the cleric stays ground.
    const Vector2 smite = CLERIC + Vector2(75, 0);
    int lit = 0;
    for (int dy = -40; dy <= 40; ++dy)
        for (int dx = -40; dx <= 40; ++dx) {
            const Color c = shot.get_pixel(static_cast<int>(smite.x) + dx, static_cast<int>(smite.y) + dy);
            if (c.r > 0.5f && c.g > 0.45f && c.r > c.b + 0.1f) ++lit;
        }
    EXPECT_GT(lit, 30);
    const Vector2 behind = CLERIC - Vector2(75, 0);
    EXPECT_LT(brightness(shot, behind, 20), brightness(shot, smite, 20));
    // Mended from 20 to 45 of 120, the struck one is lighter than the one left at 20.
    EXPECT_GT(brightness(shot, MENDED, 6), brightness(shot, LEFT_ALONE, 6) + 0.05f);
}
