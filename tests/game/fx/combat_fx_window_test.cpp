// The combat effects caught mid-flight in a real window, on a ground darkened for the night: each
// must show where it was made, in its own colours, and the unshaded and additive ones must stay bright.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/fx/combat_fx.h"
#include "game/fx/level_up_fx.h"
#include "game/fx/move_marker.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 720;
constexpr int H = 400;
const Color GROUND(0.3f, 0.36f, 0.26f);
// The night over the ground; lit things are multiplied by it, unshaded effects skip it.
const Color NIGHT(0.45f, 0.45f, 0.6f);

std::string shot_path() {
    return (std::filesystem::temp_directory_path() / "quorvel-combat-effects.png").string();
}

// Where each effect is made, so the check below knows where to look.
struct Spot {
    const char* what;
    Vector2 at;
};
const Spot ICHOR{"ichor", {120, 130}};
const Spot BLOOD{"blood", {300, 130}};
const Spot SPARKS{"sparks", {480, 130}};
const Spot LEVEL_UP{"level-up", {620, 330}};
const Spot PULSE{"pulse", {120, 330}};
const Spot POOL{"blood pool", {300, 330}};

int draw_effects_in_window() {
    DisplayServer display;
    if (display.open("quorvel combat effects", W, H, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return WINDOW_UNAVAILABLE;
    GLCanvasBackend backend;
    String message;
    if (backend.init(message) != OK) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(Color(0, 0, 0));
    auto* night = new CanvasModulate();
    night->set_color(NIGHT);
    tree.get_root()->add_child(night);
    auto* ground = new Polygon2D();
    ground->set_polygon({{0, 0}, {W, 0}, {W, H}, {0, H}});
    ground->set_color(GROUND);
    ground->set_z_index(-10);
    tree.get_root()->add_child(ground);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);

    auto* player = new Node2D();
    player->set_position(LEVEL_UP.at);
    entities->add_child(player);
    CombatFx::ichor(entities, ICHOR.at, 18, {1, -0.4f}, 20, 1.2);
    CombatFx::blood(entities, BLOOD.at, 20, {0, -1}, 30);
    CombatFx::sparks(entities, SPARKS.at, 10, {-1, 0});
    CombatFx::wood_chips(entities, {620, 130}, 14, {1, -0.3f}, 16);
    CombatFx::leaves(entities, {620, 140}, Rect2(-30, -110, 60, 40), Color(0.45f, 0.7f, 0.3f), 14);
    CombatFx::pulse(entities, PULSE.at, 60, Color(1.0f, 0.8f, 0.35f));
    CombatFx::blood_pool(entities, POOL.at, 1.2);
    CombatFx::stain(entities, {460, 340}, {1, 0.2f}, 1.4);
    CombatFx::smoke(entities, {460, 250});
    CombatFx::dust(entities, {120, 240}, Rect2(-22, -14, 44, 16), 14);
    CombatFx::float_text(entities, {300, 40}, "+12 XP", CombatFx::EXPERIENCE, 16, 38);
    CombatFx::float_text(entities, {480, 40}, "27", Color(1, 1, 1), 15, 30);
    CombatFx::experience_motes(entities, {300, 230}, player, 6, nullptr);
    LevelUpFx::play(player);
    auto* marker = new MoveMarker();
    marker->set_position({380, 380});
    entities->add_child(marker);

    // A little after the blows: the bursts are in the air, the rings spreading, the motes on their way.
    for (int frame = 0; frame < 9; ++frame) tree.advance(1.0 / 60.0);
    CanvasRenderer renderer(&tree);
    renderer.render(backend);
    std::shared_ptr<Image> shot = backend.read_pixels(W, H);
    display.swap_buffers();
    return shot->save_png(shot_path().c_str()) == OK ? 0 : 5;
}

struct Tally {
    int changed = 0;  // pixels that are not the darkened ground
    int bright = 0;   // pixels brighter than anything lit by the night alone
    double r = 0, g = 0, b = 0;
};

Tally around(const Image& shot, Vector2 centre, int half) {
    Tally t;
    const Color dark = GROUND * NIGHT;
    for (int y = static_cast<int>(centre.y) - half; y < static_cast<int>(centre.y) + half; ++y)
        for (int x = static_cast<int>(centre.x) - half; x < static_cast<int>(centre.x) + half; ++x) {
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const Color c = shot.get_pixel(x, y);
            if (std::abs(c.r - dark.r) + std::abs(c.g - dark.g) + std::abs(c.b - dark.b) < 0.06f) continue;
            ++t.changed;
            if (c.r + c.g + c.b > 1.2f) ++t.bright;
            t.r += c.r;
            t.g += c.g;
            t.b += c.b;
        }
    if (t.changed) {
        t.r /= t.changed;
        t.g /= t.changed;
        t.b /= t.changed;
    }
    return t;
}

}  // namespace

TEST(CombatFxWindow, EffectsMidFlightShowInTheirColoursAndStayBrightAtNight) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    std::remove(shot_path().c_str());
    const int code = run_windowed_child(draw_effects_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(shot_path().c_str()), OK);
    std::printf("the effects' screenshot: %s\n", shot_path().c_str());

    for (const Spot& s : {ICHOR, BLOOD, SPARKS, LEVEL_UP, PULSE, POOL}) {
        SCOPED_TRACE(s.what);
        EXPECT_GT(around(shot, s.at, 45).changed, 40);
    }
    // Teal ichor, red blood, hot sparks, golden celebration.
    const Tally ichor = around(shot, ICHOR.at, 45);
    EXPECT_GT(ichor.g, ichor.r + 0.2);
    const Tally blood = around(shot, BLOOD.at, 45);
    EXPECT_GT(blood.r, blood.g + 0.2);
    const Tally pool = around(shot, POOL.at, 30);
    EXPECT_GT(pool.r, pool.b);
    const Tally sparks = around(shot, SPARKS.at, 45);
    EXPECT_GT(sparks.bright, 5);
    EXPECT_GT(sparks.r, sparks.b);
    const Tally level_up = around(shot, LEVEL_UP.at + Vector2(0, -60), 50);
    EXPECT_GT(level_up.bright, 100);
    EXPECT_GT(level_up.r, level_up.b + 0.1);
    // The ichor is unshaded: it keeps colours the night would have darkened.
    EXPECT_GT(ichor.bright, 5);
}
