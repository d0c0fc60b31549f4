// Piles of every kind lying on the ground in a real window, one of them in a player's focus and one
// flying into its taker's hands: each must be drawn where it lies, the focused one brighter than its
// plain twin, and the taken one on its arc.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/props/resource_pile.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 640, H = 300;
const Color GROUND(0.16f, 0.2f, 0.17f);
// Outside the source tree, named by the test process so that runs side by side never mix.
std::string SHOT;

struct Spot {
    StringName item;
    Vector2 at;
};
// Two rows: the first lies plain, the second holds the same piles, the first of which is focused.
const std::vector<Spot>& spots() {
    static const std::vector<Spot> s = {
        {Items::WOOD, {60, 110}},      {Items::BONE, {160, 110}},   {Items::STONE, {260, 110}},
        {Items::MUSHROOM, {360, 110}}, {Items::CANDLE, {460, 110}}, {Items::MENDING_POTION, {560, 110}},
        {Items::WOOD, {60, 230}},
    };
    return s;
}
constexpr Vector2 TAKER{400, 240};
constexpr Vector2 FLYING{440, 240};

int draw_piles_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel piles", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(GROUND);
    for (const Spot& s : spots()) {
        ResourcePile* p = ResourcePile::of(s.item, 3);
        p->set_position(s.at);
        tree.get_root()->add_child(p);
    }
    // The one in the player's reach is the wood of the second row.
    auto* focused_by = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    focused_by->set_position(spots().back().at + Vector2(0, 30));
    tree.get_root()->add_child(focused_by);
    auto* taker = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    taker->set_position(TAKER);
    tree.get_root()->add_child(taker);
    ResourcePile* flying = ResourcePile::of(Items::STONE, 2);
    flying->set_position(FLYING);
    tree.get_root()->add_child(flying);
    tree.advance(SceneTree::PHYSICS_STEP);
    if (focused_by->focus.get() != tree.get_nodes_in_group("interactables")[6]) return 3;
    flying->interact(taker);
    tree.advance(0.16);
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// How far the box's pixels lie from the ground colour, summed, and how many differ at all.
struct Paint {
    int painted = 0;
    float light = 0.0f;
};
Paint paint_in(const Image& shot, Vector2 foot) {
    Paint p;
    for (int dy = -30; dy <= 4; ++dy)
        for (int dx = -18; dx <= 18; ++dx) {
            const int x = static_cast<int>(foot.x) + dx, y = static_cast<int>(foot.y) + dy;
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const Color c = shot.get_pixel(x, y);
            const float d = std::abs(c.r - GROUND.r) + std::abs(c.g - GROUND.g) + std::abs(c.b - GROUND.b);
            if (d > 0.12f) ++p.painted;
            p.light += c.r + c.g + c.b;
        }
    return p;
}

}  // namespace

TEST(ResourcePileWindow, PilesLieWhereTheyArePlacedAndTheFocusedOneShines) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_piles_" + std::to_string(getpid()) + ".png";
    const int code = run_windowed_child(draw_piles_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the piles' screenshot: %s\n", SHOT.c_str());
    for (const Spot& s : spots()) {
        SCOPED_TRACE(s.item.c_str());
        EXPECT_GT(paint_in(shot, s.at).painted, 60);
    }
    // The focused wood outshines its plain twin of the first row.
    EXPECT_GT(paint_in(shot, spots()[6].at).light, paint_in(shot, spots()[0].at).light * 1.03f);
    // Halfway through its flight the stone rides its arc a quarter of the way toward its taker's hands,
    // lifted 26 px, with the words of the take above and a puff of dust where it lay.
    const Vector2 mid =
        FLYING.lerp(TAKER + ResourcePile::HANDS, 0.25f) - Vector2(0, ResourcePile::FLIGHT_LIFT);
    EXPECT_GT(paint_in(shot, mid + Vector2(0, 6)).painted, 40);
    EXPECT_GT(paint_in(shot, FLYING).painted, 40);
}
