// The twelve breed and variant creatures standing in a row in a real window, drawn from the generated
// sheets at their own sizes: each must show as a spider where it stands, in the colour of its kind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

using Spider = NightmareSpider;

constexpr int WIDTH = 1000;
constexpr int HEIGHT = 170;
constexpr float GAP = 16.0f;
constexpr float MARGIN = 24.0f;
// The feet of every creature stand on one line.
constexpr float GROUND = 0.0f;
const char* SHOT = "nightmare_spiders_standing.png";
const Color BACKGROUND(0.16f, 0.2f, 0.17f);

struct Standing {
    int breed;
    int variant;
    float x;      // the feet in the world
    float width;  // the body's on-screen width
};

// The row: breed by breed, each in its three variants, side by side at their own widths.
std::vector<Standing> the_row() {
    std::vector<Standing> row;
    float x = MARGIN;
    for (int b = 0; b < Spider::BREED_COUNT; ++b)
        for (int v = 0; v < Spider::VARIANT_COUNT; ++v) {
            float w = static_cast<float>(Spider::BREEDS[b].width * Spider::VARIANTS[v].size);
            row.push_back({b, v, x + w / 2, w});
            x += w + GAP;
        }
    return row;
}

// The whole row fits the window.
float zoom_for(const std::vector<Standing>& row) {
    float length = row.back().x + row.back().width / 2 + MARGIN;
    return WIDTH / length;
}

// The feet stand a fifth of the window above its bottom edge, the tallest backs well below its top.
Vector2 view_centre(const std::vector<Standing>& row) {
    float length = row.back().x + row.back().width / 2 + MARGIN;
    return Vector2(length / 2, GROUND - HEIGHT * 0.3f / zoom_for(row));
}

int draw_spiders_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel creatures", WIDTH, HEIGHT)) return failed;
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(WIDTH, HEIGHT));
    tree.get_root_viewport()->set_clear_color(BACKGROUND);
    const std::vector<Standing> row = the_row();
    auto* camera = new Camera2D();
    camera->set_zoom(Vector2(zoom_for(row), zoom_for(row)));
    camera->set_position(view_centre(row));
    tree.get_root()->add_child(camera);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);
    for (const Standing& s : row) {
        auto* spider = new Spider();
        spider->set_breed(s.breed);
        spider->set_variant(s.variant);
        spider->set_position(Vector2(s.x, GROUND));
        entities->add_child(spider);
        for (int i = 0; i < Spider::SHEET_COUNT; ++i)
            if (!spider->sheet(i) || spider->sheet(i)->is_placeholder()) return 3;
        if (spider->sprite()->get_texture() != spider->sheet(Spider::SHEET_IDLE)) return 4;
        // The bars are every creature's alike; the colour of the body is what tells them apart.
        spider->bars()->hide();
    }
    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(WIDTH, HEIGHT);
    window.display.swap_buffers();
    return shot->save_png(SHOT) == OK ? 0 : 5;
}

bool is_background(Color c) {
    return std::abs(c.r - BACKGROUND.r) + std::abs(c.g - BACKGROUND.g) + std::abs(c.b - BACKGROUND.b) < 0.1f;
}

struct Look {
    double painted = 0;  // share of the creature's box that is not background
    double r = 0, g = 0, b = 0;
};

// What the window shows in the box a creature stands in: its width, and as tall as its hurtbox.
Look look_at(const Image& shot, const Standing& s, float zoom, Vector2 centre) {
    auto screen = [&](float x, float y) {
        return Vector2((x - centre.x) * zoom + WIDTH / 2.0f, (y - centre.y) * zoom + HEIGHT / 2.0f);
    };
    Vector2 top_left = screen(s.x - s.width / 2, GROUND - 0.67f * s.width);
    Vector2 bottom_right = screen(s.x + s.width / 2, GROUND);
    Look l;
    int n = 0, lit = 0, coloured = 0;
    for (int y = static_cast<int>(top_left.y); y < static_cast<int>(bottom_right.y); ++y)
        for (int x = static_cast<int>(top_left.x); x < static_cast<int>(bottom_right.x); ++x, ++n) {
            Color c = shot.get_pixel(x, y);
            if (is_background(c)) continue;
            ++lit;
            // Ink and shadow are everyone's; the body's colour is the creature's own.
            if (c.r + c.g + c.b < 0.3f) continue;
            l.r += c.r, l.g += c.g, l.b += c.b;
            ++coloured;
        }
    l.painted = n ? static_cast<double>(lit) / n : 0.0;
    if (coloured) l.r /= coloured, l.g /= coloured, l.b /= coloured;
    return l;
}

}  // namespace

TEST(NightmareSpiderWindow, TheTwelveCreaturesStandInARowInTheirColours) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    std::remove(SHOT);
    int code = run_windowed_child(draw_spiders_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_NE(code, 3) << "a creature drew the loader's placeholder";
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT), OK);
    std::printf("the creatures' screenshot: %s\n", std::filesystem::absolute(SHOT).c_str());
    const std::vector<Standing> row = the_row();
    const float zoom = zoom_for(row);
    const Vector2 centre = view_centre(row);
    std::vector<Look> looks;
    for (const Standing& s : row) {
        SCOPED_TRACE(testing::Message() << "breed " << s.breed << " variant " << s.variant);
        Look l = look_at(shot, s, zoom, centre);
        // Legs, body and eyes fill a good part of the box the creature can be hit in.
        EXPECT_GT(l.painted, 0.3);
        EXPECT_LT(l.painted, 0.85);
        looks.push_back(l);
    }
    // Creatures that wear one colour look alike at any size; creatures of two colours do not.
    for (size_t a = 0; a < row.size(); ++a)
        for (size_t b = a + 1; b < row.size(); ++b) {
            bool same = std::string(Spider::art_of(row[a].breed, row[a].variant)) ==
                        Spider::art_of(row[b].breed, row[b].variant);
            double d = std::abs(looks[a].r - looks[b].r) + std::abs(looks[a].g - looks[b].g) +
                       std::abs(looks[a].b - looks[b].b);
            SCOPED_TRACE(testing::Message()
                         << Spider::art_of(row[a].breed, row[a].variant) << " " << a << " and "
                         << Spider::art_of(row[b].breed, row[b].variant) << " " << b);
            if (same)
                EXPECT_LT(d, 0.08);
            else
                EXPECT_GT(d, 0.12);
        }
}
