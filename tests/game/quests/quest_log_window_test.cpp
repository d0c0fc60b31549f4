// The quest chain as a player sees it, in a real window on the real world at night: the rescue site once
// the third page is read (the cabin, the webbed door and the Alchemist behind it), then the camp once the
// station stands (the dog by its house, the Alchemist at work and the station's warm light). Each is drawn
// again without the chain's pieces, so what differs is what they paint.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/props/quest_landmark.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_log.h"
#include "game/quests/stray_dog.h"
#include "game/ui/letter_panel.h"
#include "tests/game/ui/windowed_run.h"
#include "tests/support/canvas_window.h"
#include "tests/support/image_changes.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 1280, H = 720;
std::string STEM;

std::string shot(const char* name) {
    return STEM + "-" + name + ".png";
}

// Where a world point falls on the screen, from the rectangle the camera shows.
Vector2 on_screen(const Camera2D* camera, Vector2 world) {
    const Rect2 view = camera->get_visible_world_rect();
    return Vector2((world.x - view.position.x) / view.size.x * W, (world.y - view.position.y) / view.size.y * H);
}

// Writes where three world points fall on the screen beside the pictures, for the parent to read.
bool note_points(const char* name, const Camera2D* camera, std::initializer_list<Vector2> points) {
    FILE* side = std::fopen((STEM + "-" + name + ".at").c_str(), "w");
    if (!side) return false;
    for (Vector2 p : points) {
        const Vector2 s = on_screen(camera, p);
        std::fprintf(side, "%f %f\n", s.x, s.y);
    }
    std::fclose(side);
    return true;
}

int draw_the_chain() {
    CanvasWindow window;
    if (int failed = window.open("quorvel quests", W, H)) return failed;
    SceneTree tree;
    World* world = start_windowed_run(tree, {W, H});
    if (!world) return 3;
    CanvasRenderer renderer(&tree);
    QuestLog* log = world->quests.get();
    auto* player = world->get_node_as<Player>("Entities/Player");
    auto* fire = world->get_node_as<Campfire>("Entities/Campfire");
    auto* letters = world->get_node_as<LetterPanel>("LetterPanel");
    auto* camera = world->get_node_as<Camera2D>("Camera");
    if (!log || !player || !fire || !letters || !camera) return 4;
    player->max_health = player->health = 1000000;
    fire->feed(40);
    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            tree.advance(SceneTree::PHYSICS_STEP);
            renderer.render(window.backend);
            window.display.swap_buffers();
        }
    };
    auto capture = [&](const char* name) {
        renderer.render(window.backend);
        std::shared_ptr<Image> picture = window.backend.read_pixels(W, H);
        window.display.swap_buffers();
        return picture->save_png(shot(name)) == OK;
    };

    // The third page read: the cabin opens at the east ridge.
    StrayDog* dog = log->dog.get();
    dog->set_state(StrayDog::HOME);
    dog->set_global_position(fire->get_global_position() + dog->home_offset);
    for (int page = 0; page < 3; ++page) log->read_note(page, player);
    letters->close();
    player->set_global_position(QuestLog::RESCUE_SITE + Vector2(-70.0f, -30.0f));
    frames(10);
    // The cabin's guards rose as the player came; they are killed, so the door shows clear.
    for (const ObjectRef<NightmareSpider>& ref : log->_sites[QuestLog::CABIN_GUARDS].guards)
        if (NightmareSpider* guard = ref.get()) guard->receive_strike(guard->get_health() + 1000, player, Vector2());
    frames(180);
    Alchemist* her = log->alchemist.get();
    Barricade* web = log->barricade.get();
    auto* cabin = world->get_node_as<QuestLandmark>("Entities/Cabin");
    if (!her || !web || !cabin || her->get_parent() != web->get_parent()) return 6;
    if (!note_points("rescue", camera, {QuestLog::RESCUE_SITE, cabin->get_global_position()}) ||
        !capture("rescue"))
        return 5;
    her->hide();
    web->hide();
    cabin->hide();
    if (!capture("rescue-bare")) return 5;
    her->show();
    web->show();
    cabin->show();

    // The webs broken, her first talk, the research brought: the station stands by the fire.
    for (int strike = 0; strike < Barricade::HITS; ++strike) web->receive_strike(1, player, Vector2());
    frames(2 * 60);
    if (her->get_state() != Alchemist::HOME) return 7;
    log->take_research(player);
    letters->close();
    player->set_global_position(fire->get_global_position() + Vector2(40.0f, 150.0f));
    frames(30);
    her->interact(player);
    frames(150);
    auto* station = world->get_node_as<Node2D>("Entities/EmberOfAubrel");
    Sprite2D* house = log->_dog_house.get();
    if (!station || !house || !house->is_visible()) return 8;
    if (!note_points("camp", camera, {house->get_global_position(), her->get_global_position(),
                                      station->get_global_position()}) ||
        !capture("camp"))
        return 5;
    station->get_node_as<PointLight2D>("Light")->set_enabled(false);
    if (!capture("camp-unlit")) return 5;
    station->hide();
    house->hide();
    her->hide();
    dog->hide();
    if (!capture("camp-bare")) return 5;
    return 0;
}

// Changed pixels between two pictures within `reach` screen pixels of a point.
int changed_near(const Image& a, const Image& b, Vector2 at, float reach) {
    int n = 0;
    for_each_changed_pixel(a, b, [&](int x, int y) {
        if (Vector2(static_cast<float>(x), static_cast<float>(y)).distance_to(at) <= reach) ++n;
    });
    return n;
}

std::vector<Vector2> read_points(const char* name) {
    std::vector<Vector2> points;
    FILE* side = std::fopen((STEM + "-" + name + ".at").c_str(), "r");
    if (!side) return points;
    Vector2 p;
    while (std::fscanf(side, "%f %f", &p.x, &p.y) == 2) points.push_back(p);
    std::fclose(side);
    return points;
}

}  // namespace

TEST(QuestLogWindow, TheRescueSiteAndTheCampAtNightShowTheChainsPieces) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    STEM = "/tmp/quorvel_quests_" + std::to_string(getpid());
    const int code = run_windowed_child(draw_the_chain, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed (6: no rescue site, 7: she was not home, 8: no station)";
    std::printf("the quest screenshots: %s and %s\n", shot("rescue").c_str(), shot("camp").c_str());

    Image rescue, rescue_bare, camp, camp_unlit, camp_bare;
    ASSERT_EQ(rescue.load_png(shot("rescue")), OK);
    ASSERT_EQ(rescue_bare.load_png(shot("rescue-bare")), OK);
    ASSERT_EQ(camp.load_png(shot("camp")), OK);
    ASSERT_EQ(camp_unlit.load_png(shot("camp-unlit")), OK);
    ASSERT_EQ(camp_bare.load_png(shot("camp-bare")), OK);
    const std::vector<Vector2> at_rescue = read_points("rescue");
    const std::vector<Vector2> at_camp = read_points("camp");
    ASSERT_EQ(at_rescue.size(), 2u);
    ASSERT_EQ(at_camp.size(), 3u);

    EXPECT_GT(changed_near(rescue, rescue_bare, at_rescue[0], 60.0f), 2000) << "no web and Alchemist at the door";
    EXPECT_GT(changed_near(rescue, rescue_bare, at_rescue[1], 200.0f), 20000) << "no cabin";
    EXPECT_GT(changed_near(camp, camp_bare, at_camp[0], 40.0f), 600) << "no dog house";
    EXPECT_GT(changed_near(camp, camp_bare, at_camp[1], 60.0f), 1200) << "no Alchemist by the fire";
    EXPECT_GT(changed_near(camp, camp_unlit, at_camp[2], 60.0f), 600) << "the station casts no light";
}
