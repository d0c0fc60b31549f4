// Wave creatures hunting a player across a small wood, drawn in a real window: each must find its way
// round the fence and the trunks on the grid's routes, never walk through them, and end on its prey.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/building/structure.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"
#include "tests/support/outlines.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 960, H = 540;
// The child's entry function takes no arguments, so the test puts both paths here before starting
// it, and the child hands its results back through these two files.
std::string SHOT;
std::string ENDS;
const Color GROUND(0.12f, 0.14f, 0.13f);
const Color WOOD(0.42f, 0.3f, 0.2f);
const Color FENCE(0.6f, 0.55f, 0.45f);
// One colour per hunter, in the order they are created. A further hunter needs a further colour,
// and each must stay well apart from the ground, wood and fence for the pixel count to tell them
// apart.
const Color TRAILS[2] = {Color(0.95f, 0.4f, 0.95f), Color(0.35f, 0.9f, 0.95f)};
const Vector2 PREY(880, 270);
// The fence across the way: x from 476 to 484, y from 90 to 450.
const Rect2 FENCE_RECT(476, 90, 8, 360);

// Builds a body whose collision shape and visible outline are given separately, so the caller must
// keep them the same size. The mask is 0 because an obstacle looks for nothing itself; others find
// it by its layer. The body is returned so that the layer can still be changed.
template <class T>
T* obstacle(Node* parent, Vector2 at, Shape2DRef shape, std::vector<Vector2> outline, Color colour) {
    auto* body = new T();
    body->set_position(at);
    body->set_collision_mask(0);
    auto* cs = new CollisionShape2D();
    cs->set_shape(std::move(shape));
    body->add_child(cs);
    auto* look = new Polygon2D();
    look->set_polygon(std::move(outline));
    look->set_color(colour);
    body->add_child(look);
    parent->add_child(body);
    return body;
}

// Runs in the child process and reports through its exit code: 0 for success, WINDOW_UNAVAILABLE
// when no window opens, 2 for the graphics backend, 5 for saving the picture and 6 for the
// positions file.
int draw_hunt_in_window() {
    DisplayServer display;
    if (display.open("quorvel spiders", W, H, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return WINDOW_UNAVAILABLE;
    GLCanvasBackend backend;
    String message;
    if (backend.init(message) != OK) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    SceneTree tree;
    Services::install(tree);
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(W), static_cast<float>(H)));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* world = new Node2D();
    world->set_name("World");
    tree.get_root()->add_child(world);
    auto* wave = new NightmareWave();
    wave->set_name("NightmareWave");
    world->add_child(wave);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    world->add_child(entities);
    // Comes after the entities so that the dots are painted over the fence; hidden beneath it,
    // they would escape the on-fence count.
    auto* trails = new Node2D();
    world->add_child(trails);

    // The rectangle is placed by its centre, (480, 270), level with the prey. It leaves 90 pixels
    // open above and below in a window 540 high.
    obstacle<Structure>(entities, FENCE_RECT.get_center(),
                        std::make_shared<RectangleShape2D>(FENCE_RECT.size), box_outline(FENCE_RECT.size),
                        FENCE)
        ->set_collision_layer(Structure::LAYER_STRUCTURES);
    const Vector2 trunks[] = {{220, 200}, {300, 330}, {380, 150}, {620, 210},
                              {700, 360}, {760, 120}, {180, 420}};
    for (Vector2 at : trunks)
        obstacle<StaticBody2D>(entities, at, std::make_shared<CircleShape2D>(18.0f), disc_outline(18.0f),
                               WOOD);
    auto* prey = new Player();
    prey->set_position(PREY);
    // The prey outlasts every bite, so that the hunters stay on it to the end.
    prey->health = 1000000;
    entities->add_child(prey);
    // One step runs with all obstacles in the tree before the grid is built from them, and the
    // grid must exist before any route is asked for.
    tree.advance(SceneTree::PHYSICS_STEP);
    wave->_build_grid();

    std::vector<NightmareSpider*> spiders;
    const struct {
        int breed;
        Vector2 at;
    } hunters[] = {{NightmareSpider::WEAVER, {60, 140}}, {NightmareSpider::STALKER, {60, 420}}};
    for (const auto& h : hunters) {
        auto* s = new NightmareSpider();
        s->set_breed(h.breed);
        s->wave = wave;
        s->hunter = true;
        s->set_position(h.at);
        s->route = wave->route_between(h.at, PREY);
        // The last route point is the goal, so a route must have been found: back() on an empty
        // vector is undefined.
        s->destination = s->route.back();
        // The wave's spawn connects this; its spawning is not built yet.
        s->rerouted.connect([wave](NightmareSpider* c) { wave->_reroute(c); }, wave);
        entities->add_child(s);
        spiders.push_back(s);
    }
    // 1500 fixed steps, simulated without drawing. A dot is left on every fourth, so each hunter
    // leaves 375.
    for (int tick = 0; tick < 25 * 60; ++tick) {
        tree.advance(SceneTree::PHYSICS_STEP);
        if (tick % 4) continue;
        for (size_t i = 0; i < spiders.size(); ++i) {
            auto* dot = new Polygon2D();
            dot->set_polygon(box_outline(Vector2(3, 3)));
            dot->set_color(TRAILS[i]);
            dot->set_position(spiders[i]->get_position());
            trails->add_child(dot);
        }
    }
    FILE* ends = std::fopen(ENDS.c_str(), "w");
    if (!ends) return 6;
    for (NightmareSpider* s : spiders)
        std::fprintf(ends, "%f %f %f\n", s->get_position().x, s->get_position().y, s->reach);
    std::fclose(ends);
    CanvasRenderer renderer(&tree);
    renderer.render(backend);
    // Read before the buffers are swapped, since the back buffer's contents are undefined after a
    // swap.
    std::shared_ptr<Image> shot = backend.read_pixels(W, H);
    display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// Sums the differences of the three colour channels and ignores alpha. The margin absorbs rounding
// to 8 bits: 0.95 is stored as 242 / 255, about 0.949.
bool is(Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 0.08f;
}

}  // namespace

TEST(SpiderWindow, WaveCreaturesFindTheirWayRoundAFenceAndTrunksToTheirPrey) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // The process id keeps runs going on at the same time from overwriting each other's files.
    const std::string stem = "/tmp/quorvel_spiders_hunting_" + std::to_string(getpid());
    SHOT = stem + ".png";
    ENDS = stem + ".txt";
    int code = run_windowed_child(draw_hunt_in_window, why);
    // A machine without a display skips the test; any other non-zero code is a failure.
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the spiders' screenshot: %s\n", SHOT.c_str());
    FILE* ends = std::fopen(ENDS.c_str(), "r");
    ASSERT_NE(ends, nullptr);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        float x = 0, y = 0, reach = 0;
        // Each line holds x, y and the creature's own reach, so the distance check below needs no
        // breed numbers here.
        ASSERT_EQ(std::fscanf(ends, "%f %f %f", &x, &y, &reach), 3);
        // Each ends standing to strike at its prey.
        EXPECT_LT(Vector2(x, y).distance_to(PREY), reach);
    }
    std::fclose(ends);
    // Only the positions file is removed. The picture stays at the printed path for a person to
    // look at.
    std::remove(ENDS.c_str());
    // Each trail shows on both sides of the fence, and nowhere on it.
    for (const Color& trail : TRAILS) {
        // The limits 400 and 560 leave a wide band around the fence that counts for neither side,
        // so lingering beside it proves nothing. A dot covers about 9 pixels, so more than 40
        // takes at least five separate dots.
        int before = 0, after = 0, on_fence = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (!is(shot.get_pixel(x, y), trail)) continue;
                if (FENCE_RECT.has_point(Vector2(float(x), float(y)))) ++on_fence;
                if (x < 400) ++before;
                if (x > 560) ++after;
            }
        EXPECT_GT(before, 40);
        EXPECT_GT(after, 40);
        EXPECT_EQ(on_fence, 0);
    }
}
