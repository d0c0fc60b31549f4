// Creatures of every breed striking, struck and dying, drawn in a real window: the strike pose leans
// toward the prey, the struck flash white with their bars popped, the dying slump in their death frames
// with their bars gone, and a glob and a web fly between them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/spitter_projectile.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 960, H = 560;
std::string SHOT;
const Color GROUND(0.12f, 0.14f, 0.13f);
const float COLUMNS[4] = {130, 350, 570, 790};
const float ROWS[3] = {150, 320, 480};  // striking, struck, dying
const Vector2 GLOB_AT(240, 240), WEB_AT(680, 240);

int draw_combat_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel spider combat", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(W), static_cast<float>(H)));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* world = new Node2D();
    world->set_name("World");
    tree.get_root()->add_child(world);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    entities->set_y_sort_enabled(true);
    world->add_child(entities);

    std::vector<NightmareSpider*> rows[3];
    for (int row = 0; row < 3; ++row)
        for (int breed = 0; breed < NightmareSpider::BREED_COUNT; ++breed) {
            auto* s = new NightmareSpider();
            s->set_breed(breed);
            s->set_variant(row == 1 ? NightmareSpider::HARD : NightmareSpider::NORMAL);
            const Vector2 at(COLUMNS[breed], ROWS[row]);
            s->set_position(at);
            s->destination = at;
            entities->add_child(s);
            rows[row].push_back(s);
            // The strikers' prey stands just in reach to their right.
            if (row == 0) {
                auto* prey = new Player();
                prey->set_position(at + Vector2(static_cast<float>(s->reach * 0.8), 0.0f));
                entities->add_child(prey);
            }
        }
    // The dying take their lethal blow first, so that by the picture they are well into the collapse.
    for (NightmareSpider* s : rows[2]) s->receive_hazard(1000, Vector2(1, 0), nullptr);
    for (int tick = 1; tick <= 25; ++tick) {
        // Two ticks before the picture the struck take a wounding blow: frozen, white and squashed.
        if (tick == 23)
            for (NightmareSpider* s : rows[1]) s->receive_hazard(s->health / 2, Vector2(-1, 0), nullptr);
        tree.advance(SceneTree::PHYSICS_STEP);
    }
    auto* glob = new SpitterProjectile();
    glob->set_position(GLOB_AT);
    auto* web = new SpitterProjectile();
    web->web = true;
    web->set_position(WEB_AT);
    entities->add_child(glob);
    entities->add_child(web);
    tree.advance(0.0);

    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

bool near(Color a, Color b, float tolerance = 0.1f) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < tolerance;
}

// Pixels of a colour within a box about a point.
int count(const Image& shot, Vector2 centre, Vector2 half, Color colour, float tolerance = 0.1f) {
    int n = 0;
    for (int y = static_cast<int>(centre.y - half.y); y < static_cast<int>(centre.y + half.y); ++y)
        for (int x = static_cast<int>(centre.x - half.x); x < static_cast<int>(centre.x + half.x); ++x)
            if (x >= 0 && y >= 0 && x < W && y < H && near(shot.get_pixel(x, y), colour, tolerance)) ++n;
    return n;
}

}  // namespace

TEST(SpiderCombatWindow, StrikingStruckAndDyingCreaturesShowTheirPoseFlashAndCollapse) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_spider_combat_" + std::to_string(getpid()) + ".png";
    int code = run_windowed_child(draw_combat_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the spider combat screenshot: %s\n", SHOT.c_str());

    const Color rose = Color::hex_rgb(0xd0577f);
    for (int breed = 0; breed < NightmareSpider::BREED_COUNT; ++breed) {
        SCOPED_TRACE(breed);
        // The struck flash white over their body, and their bars still show.
        EXPECT_GT(count(shot, Vector2(COLUMNS[breed], ROWS[1] - 40), Vector2(60, 60), Color(1, 1, 1), 0.15f), 3);
        EXPECT_GT(count(shot, Vector2(COLUMNS[breed], ROWS[1] - 70), Vector2(30, 40), rose, 0.2f), 3);
        // The dying have lost theirs.
        EXPECT_EQ(count(shot, Vector2(COLUMNS[breed], ROWS[2] - 70), Vector2(30, 40), rose, 0.2f), 0);
    }
    // The glob's green disc and the web's pale threads.
    EXPECT_GT(count(shot, GLOB_AT, Vector2(10, 10), Color(0.25f, 0.85f, 0.12f), 0.3f), 40);
    EXPECT_GT(count(shot, WEB_AT, Vector2(12, 12), Color(0.95f, 0.98f, 1.0f), 0.3f), 15);
}
