// The forest's standing props at night around the real campfire, drawn in a real window: the three
// trees, one of them falling, the logs another one left, an oak's crown faded over the spider behind it,
// the cabin and a few bushes.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/game_scenes.h"
#include "game/props/campfire.h"
#include "game/props/canopy_fade.h"
#include "game/props/choppable_tree.h"
#include "game/props/falling_tree.h"
#include "game/props/quest_landmark.h"
#include "game/props/resource_pile.h"
#include "game/props/twine_bush.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;
constexpr double STEP = SceneTree::PHYSICS_STEP;
// The world point at the window's centre. The camera is placed here and on_screen() subtracts it,
// so both must keep using this one constant.
const Vector2 VIEW(0, -60);
// The tree positions are used twice, to plant in the drawing child and to pick pixels in the test,
// so moving one also moves the spot that is sampled.
const Vector2 OAK_AT(-150, -40);
const Vector2 FALLING_AT(260, -20);
const Vector2 LOGS_AT(300, 150);
const Vector2 FAR_OAK_AT(120, -230);
// Named per run, so runs side by side never read each other's pictures.
std::string SHOT;

// Exit codes of the drawing child past the window's own.
constexpr int NOT_AS_SET = 3;
constexpr int NOT_SAVED = 4;

// The small margin absorbs the rounding of the summed steps: if 0.75 seconds add up to
// 0.7499999999999, no extra step is taken.
void run(SceneTree& tree, double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += STEP) tree.advance(STEP);
}

// Runs as the windowed child and reports only through its exit code and the picture at SHOT. It
// checks the staged scene before drawing, so a tree that did not fall or a crown that did not fade
// is told apart from a wrong picture.
int draw_forest_props() {
    CanvasWindow window;
    if (int failed = window.open("quorvel forest props", W, H)) return failed;
    // Comes before the SceneRegistry::instantiate calls below, which ask for the scenes by name.
    register_game_scenes();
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
    auto* camera = new Camera2D();
    camera->set_position(VIEW);
    world->add_child(camera);
    camera->make_current();
    // Larger than the window by 200 pixels each way, so the ground reaches past the edges of the
    // view.
    auto ground_image = std::make_shared<Image>(W + 200, H + 200);
    ground_image->fill(Color(0.42f, 0.5f, 0.36f));
    auto* ground = new Sprite2D();
    ground->set_texture(ImageTexture::create_from_image(ground_image));
    ground->set_position(VIEW);
    ground->set_z_index(-2);
    world->add_child(ground);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    // Sorting by y puts the spider, at y -90, before the oak at y -40, so the crown is drawn over
    // it.
    entities->set_y_sort_enabled(true);
    world->add_child(entities);
    entities->add_child(static_cast<Campfire*>(Campfire::make_scene()));

    auto plant = [&](const char* scene, Vector2 at) {
        auto* t = dynamic_cast<ChoppableTree*>(SceneRegistry::instantiate(scene));
        t->set_position(at);
        entities->add_child(t);
        return t;
    };
    plant(ChoppableTree::PINE, Vector2(-420, -120));
    ChoppableTree* oak = plant(ChoppableTree::OAK, OAK_AT);
    ChoppableTree* falling = plant(ChoppableTree::GREEN_OAK, FALLING_AT);
    ChoppableTree* felled = plant(ChoppableTree::PINE, LOGS_AT);
    plant(ChoppableTree::OAK, FAR_OAK_AT);
    QuestLandmark::place(entities, QuestLandmark::CABIN, Vector2(-380, 260));
    for (Vector2 at : {Vector2(90, 110), Vector2(-170, 150), Vector2(470, -60), Vector2(-560, 40)}) {
        auto* bush = new TwineBush();
        bush->set_position(at);
        entities->add_child(bush);
    }
    // The spider stands behind the oak's trunk, under its crown.
    auto* spider = new NightmareSpider();
    spider->set_breed(NightmareSpider::WEAVER);
    spider->set_variant(NightmareSpider::NORMAL);
    spider->set_position(OAK_AT + Vector2(10, -50));
    entities->add_child(spider);
    // A woodcutter out of sight fells two trees, the second while the first has dropped its logs.
    auto* cutter = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    cutter->set_position(Vector2(-3000, 0));
    entities->add_child(cutter);
    // Taken out of the group so that the cutter does not count among those a crown fades for; the
    // fade checked below is meant to come from the spider.
    cutter->remove_from_group(CanopyFade::REVEAL_GROUP);
    cutter->inventory->add(Items::WOOD_AXE, 1);
    cutter->weapon->equip(Items::WOOD_AXE);
    tree.advance(STEP);
    // Progress is set ahead so that a single strike fells the tree. Any answer other than "fell"
    // ends the child at once.
    felled->progress = 12;
    if (felled->receive_strike(1, cutter, Vector2(1, 0)) != StringName("fell")) return NOT_AS_SET;
    // The two waits stagger the trees. By the time of the picture the first has had 1.2 + 0.75 +
    // 0.1 = 2.05 seconds since its strike and the second only 0.85, so logs and a falling tree
    // show together.
    run(tree, 1.2);
    falling->progress = 12;
    if (falling->receive_strike(1, cutter, Vector2(-1, 0)) != StringName("fell")) return NOT_AS_SET;
    run(tree, 0.75);
    // The spider may have moved during the runs, so it is put back under the crown and given a
    // moment for the fade.
    spider->set_position(OAK_AT + Vector2(10, -50));
    run(tree, 0.1);
    if (oak->get_canopy()->get_modulate().a > 0.5f) return NOT_AS_SET;

    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    // Read before the buffers are swapped, while the frame just drawn is still there to be read.
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT) == OK ? 0 : NOT_SAVED;
}

Vector2 on_screen(Vector2 world) {
    // The camera has no zoom, so one world unit is one pixel. The far oak's sampled spot (50,
    // -380) becomes (50, -320) from the view's centre and (690, 40) on the screen.
    return world - VIEW + Vector2(W / 2.0f, H / 2.0f);
}

}  // namespace

TEST(ForestPropsWindow, TreesFallAndLeaveLogsAndACrownFadesOverTheSpiderBehindIt) {
    // Must be set before the child starts, as the child saves to this path and the test loads from
    // it.
    SHOT = "/tmp/quorvel_forest_props_" + std::to_string(::getpid()) + ".png";
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // Clears a leftover of the same name, so an old picture cannot stand in for one the child
    // failed to save.
    std::remove(SHOT.c_str());
    const int code = run_windowed_child(draw_forest_props, why);
    // A machine that cannot open a window skips the test instead of failing it.
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    // Asked before the general check so that a badly staged scene gets its own message.
    ASSERT_NE(code, NOT_AS_SET) << "the trees did not fall or fade as set";
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT), OK);
    std::printf("the forest props' screenshot: %s\n", SHOT.c_str());
    auto at = [&](Vector2 world) {
        const Vector2 p = on_screen(world);
        return shot.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    auto sum = [](Color c) { return c.r + c.g + c.b; };
    // The same spot of two oaks' crowns: violet where nothing stands behind, the lit ground showing
    // through where the spider does.
    const Vector2 in_crown(-70, -150);
    const Color plain = at(FAR_OAK_AT + in_crown);
    const Color faded = at(OAK_AT + in_crown);
    EXPECT_GT(plain.b, plain.g) << "the oak's crown is violet";
    EXPECT_GT(faded.g, faded.b) << "the faded crown shows the ground behind it";
    // The dark point of comparison lands at (1260, 20), close to the window's top right corner and
    // far from the fire.
    EXPECT_GT(sum(at(LOGS_AT + Vector2(0, -10))), sum(at(Vector2(620, -400)))) << "the logs lie in the light";
}
