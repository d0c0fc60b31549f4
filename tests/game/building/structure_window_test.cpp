// Three structures mended at different moments, drawn in a real window: each shows its health bar above
// it, the one mended last fully opaque, the others fading out one after the other.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/scene/canvas_renderer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/building/blueprint.h"
#include "game/building/structure.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 480, H = 240;
std::string SHOT;
const Color GROUND(0.16f, 0.2f, 0.17f);
// Mended last, a moment before, and longest ago: opaque, half faded, nearly gone.
struct Mended {
    const char* id;
    Vector2 at;
    double seconds_before_the_shot;
};
const Mended MENDED[] = {
    {"fence", {100, 150}, 0.5},
    {"spikes", {240, 150}, 2.8},
    {"night_watch", {380, 170}, 3.02},
};

int draw_bars_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel structure bars", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);
    Structure* made[3] = {};
    for (int i = 0; i < 3; ++i) {
        made[i] = Blueprint::find(StringName(MENDED[i].id))->create(0);
        made[i]->set_position(MENDED[i].at);
        entities->add_child(made[i]);
        made[i]->health = made[i]->max_health / 4;
    }
    // From the earliest repair on, each at its own moment before the shot.
    const double first = MENDED[2].seconds_before_the_shot;
    const double frame = 1.0 / 60.0;
    bool done[3] = {};
    for (double t = 0.0; t < first + 1e-9; t += frame) {
        for (int i = 0; i < 3; ++i)
            if (!done[i] && t + 1e-9 >= first - MENDED[i].seconds_before_the_shot) {
                done[i] = true;
                if (!made[i]->repair(made[i]->max_health / 4)) return 3;
            }
        tree.advance(frame);
    }
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// How far the middle of a bar's filled half is from the ground, in colour, where 1 is the fill as the
// structure's worn tint (half way, at half health) shades it with the rest of the structure.
float bar_strength(const Image& shot, Structure& kind, Vector2 at) {
    const Vector2 p = at + Vector2(-19.0f + 6.0f, static_cast<float>(kind._bar_height()) + 2.0f);
    const Color c = shot.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    kind.health = kind.max_health / 2;
    const float fill = Structure::BAR_FILL.r * kind.worn_tint().r;
    return (c.r - GROUND.r) / (fill - GROUND.r);
}

}  // namespace

TEST(StructureWindow, BarsShowOverTheirStructuresAndFadeOneAfterAnother) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_structure_bars_" + std::to_string(getpid()) + ".png";
    const int code = run_windowed_child(draw_bars_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the structure bars' screenshot: %s\n", SHOT.c_str());
    float strength[3];
    for (int i = 0; i < 3; ++i) {
        Structure* kind = Blueprint::find(StringName(MENDED[i].id))->create(0);
        strength[i] = bar_strength(shot, *kind, MENDED[i].at);
        delete kind;
    }
    // Half mended (a quarter plus a quarter), so the left part of each bar is filled.
    EXPECT_GT(strength[0], 0.9f) << "mended last: opaque";
    EXPECT_GT(strength[1], 0.3f) << "half way through its fade";
    EXPECT_LT(strength[1], 0.8f);
    EXPECT_LT(strength[2], 0.15f) << "nearly gone";
}
