// A player of each calling walking by its own physics tick among a few trunks and fences, drawn in a real
// window: each must glide round what it meets, never stand inside it, and leave its trail on screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "tests/game/actors/player_test_access.h"
#include "tests/support/canvas_window.h"
#include "tests/support/outlines.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int CELL_W = 320;
constexpr int CELL_H = 270;
constexpr int W = CELL_W * 3, H = CELL_H * 2;
const char* CALLINGS[6] = {"ranger", "engineer", "cleric", "berserker", "wild_knight", "sword_slinger"};
// Outside the source tree, the check opens it by hand; named by the test process so that runs side by
// side never read each other's. The drawing child is forked and inherits them.
std::string SHOT;
std::string ENDS;  // where each player ends, written by the child for the test to read back
const Color GROUND(0.16f, 0.2f, 0.17f);
const Color WOOD(0.42f, 0.3f, 0.2f);
const Color TRAIL(0.9f, 0.85f, 0.4f);

// A static body on the world layer with its outline drawn where the physics sees it.
void obstacle(Node* parent, Vector2 at, double angle, Shape2DRef shape, std::vector<Vector2> outline) {
    auto* body = new StaticBody2D();
    body->set_position(at);
    body->set_rotation(angle);
    body->set_collision_layer(Player::WORLD_LAYER);
    body->set_collision_mask(0);
    auto* cs = new CollisionShape2D();
    cs->set_shape(std::move(shape));
    body->add_child(cs);
    auto* look = new Polygon2D();
    look->set_polygon(std::move(outline));
    look->set_color(WOOD);
    body->add_child(look);
    parent->add_child(body);
}

void hold(Vector2 direction) {
    Input* input = Input::get_singleton();
    for (const char* name : {"move_left", "move_right", "move_up", "move_down"}) input->action_release(name);
    if (direction.x < 0) input->action_press("move_left", -direction.x);
    if (direction.x > 0) input->action_press("move_right", direction.x);
    if (direction.y < 0) input->action_press("move_up", -direction.y);
    if (direction.y > 0) input->action_press("move_down", direction.y);
}

int draw_players_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel players", W, H)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(W), static_cast<float>(H)));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* trails = new Node2D();
    tree.get_root()->add_child(trails);
    std::vector<Player*> players;
    for (int i = 0; i < 6; ++i) {
        const Vector2 cell(static_cast<float>(CELL_W * (i % 3)), static_cast<float>(CELL_H * (i / 3)));
        // A slanted fence across the way, a trunk beyond it and a rock below.
        obstacle(tree.get_root(), cell + Vector2(130, 120), 0.35,
                 std::make_shared<RectangleShape2D>(Vector2(22, 150)), box_outline(Vector2(22, 150)));
        obstacle(tree.get_root(), cell + Vector2(235, 70), 0.0, std::make_shared<CircleShape2D>(22.0f),
                 disc_outline(22.0f));
        obstacle(tree.get_root(), cell + Vector2(230, 215), 0.6,
                 std::make_shared<RectangleShape2D>(Vector2(44, 44)), box_outline(Vector2(44, 44)));
        auto* p = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        p->set_position(cell + Vector2(40, 150));
        tree.get_root()->add_child(p);
        p->take_role(StringName(CALLINGS[i]));
        if (p->animation()->get_frames()->is_placeholder()) return 3;
        players.push_back(p);
    }
    // Two buffs that leave the pace alone, to see the aura's glow beneath the figure.
    PlayerTestAccess::timed(*players[2]).mending_remaining = 100.0;
    PlayerTestAccess::timed(*players[3]).fury_remaining = 100.0;
    // Into the fence and up along it, over its end into the trunk and round it, then down onto the rock.
    struct Leg {
        Vector2 push;
        int ticks;
    };
    const Leg legs[] = {{{1, 0.1f}, 100}, {{0.15f, 1}, 50}, {{1, -0.2f}, 20}};
    int tick = 0;
    for (const Leg& leg : legs) {
        hold(leg.push.normalized());
        for (int t = 0; t < leg.ticks; ++t, ++tick) {
            tree.advance(SceneTree::PHYSICS_STEP);
            if (tick % 5) continue;
            for (Player* p : players) {
                auto* dot = new Polygon2D();
                dot->set_polygon(box_outline(Vector2(3, 3)));
                dot->set_color(TRAIL);
                dot->set_position(p->get_position());
                trails->add_child(dot);
            }
        }
    }
    hold(Vector2());
    tree.advance(SceneTree::PHYSICS_STEP);
    FILE* ends = std::fopen(ENDS.c_str(), "w");
    if (!ends) return 6;
    for (Player* p : players) std::fprintf(ends, "%f %f\n", p->get_position().x, p->get_position().y);
    std::fclose(ends);
    CanvasRenderer renderer(&tree);
    renderer.render(backend);
    std::shared_ptr<Image> shot = backend.read_pixels(W, H);
    display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

}  // namespace

TEST(PlayerWindow, EachCallingWalksAndGlidesRoundObstacles) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    const std::string stem = "/tmp/quorvel_players_walking_" + std::to_string(getpid());
    SHOT = stem + ".png";
    ENDS = stem + ".txt";
    int code = run_windowed_child(draw_players_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the players' screenshot: %s\n", SHOT.c_str());
    FILE* ends = std::fopen(ENDS.c_str(), "r");
    ASSERT_NE(ends, nullptr);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(CALLINGS[i]);
        float x = 0, y = 0;
        ASSERT_EQ(std::fscanf(ends, "%f %f", &x, &y), 2);
        const Vector2 start(CELL_W * (i % 3) + 40.0f, CELL_H * (i / 3) + 150.0f);
        // Well past the fence, which stands 90 px on: it glided round it rather than stopping; and still
        // in its own part of the window.
        EXPECT_GT(x - start.x, 150.0f);
        EXPECT_LT(x, start.x + CELL_W - 40.0f);
        EXPECT_GT(y, start.y - 150.0f);
        EXPECT_LT(y, start.y + CELL_H - 150.0f);
        // The figure is drawn where the body stands: something other than the ground above its feet.
        int painted = 0;
        for (int dy = -50; dy < 0; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
                if (px < 0 || py < 0 || px >= W || py >= H) continue;
                Color c = shot.get_pixel(px, py);
                if (std::abs(c.r - GROUND.r) + std::abs(c.g - GROUND.g) + std::abs(c.b - GROUND.b) > 0.12f)
                    ++painted;
            }
        EXPECT_GT(painted, 150);
    }
    std::fclose(ends);
    std::remove(ENDS.c_str());
}
