// A bear trap holding a spider, caltrops worn half way with their label under the pointer, and a fence in
// each of its four facings, drawn in a real window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/building/blueprint.h"
#include "game/building/spike_trap.h"
#include "game/building/trap.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 480, H = 300;
// Path of the picture, shared by both sides of the test: the parent must fill it in before the
// child starts, since the drawing function saves to it and the parent then loads it.
std::string SHOT;
// Serves both as the window's clear colour and as the reference in drawn(), so a pixel that
// differs from it must have been painted.
const Color GROUND(0.16f, 0.2f, 0.17f);
const Vector2 TRAP_AT(140, 150);
const Vector2 SPIKES_AT(340, 150);
// The index is the facing handed to create().
const Vector2 FENCES[4] = {{60, 280}, {175, 280}, {290, 280}, {410, 280}};

// Runs in the child process. Returns 0 once the picture is saved, 3 when the trap is still armed,
// 4 when the caltrops' label is hidden or wrong, 5 when saving fails, and otherwise the code that
// opening the window gave.
int draw_traps_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel traps", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(GROUND);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);
    auto* trap = static_cast<Trap*>(Blueprint::find(Blueprint::TRAP)->create(0));
    trap->set_position(TRAP_AT);
    entities->add_child(trap);
    auto* spikes = static_cast<SpikeTrap*>(Blueprint::find(Blueprint::SPIKES)->create(0));
    spikes->set_position(SPIKES_AT);
    entities->add_child(spikes);
    for (int facing = 0; facing < 4; ++facing) {
        Structure* fence = Blueprint::find(Blueprint::FENCE)->create(facing);
        fence->set_position(FENCES[facing]);
        entities->add_child(fence);
    }
    auto* spider = new NightmareSpider();
    spider->set_breed(NightmareSpider::WEAVER);
    spider->set_variant(NightmareSpider::NORMAL);
    // One tick runs with the spider 60 px to the right of the trap; it is then put on the trap's
    // own point and given 30 more ticks, half a second, to be caught.
    spider->set_position(TRAP_AT + Vector2(60, 0));
    spider->destination = TRAP_AT;
    entities->add_child(spider);
    spider->health = 100000;
    tree.advance(1.0 / 60.0);
    spider->set_position(TRAP_AT);
    for (int i = 0; i < 30; ++i) tree.advance(1.0 / 60.0);
    if (trap->armed) return 3;
    // The count is written straight into the field, so the tint has to be refreshed by hand.
    spikes->uses_left = 6;
    spikes->apply_worn_tint();
    auto motion = std::make_shared<InputEventMouseMotion>();
    motion->position = SPIKES_AT + Vector2(4, -4);
    Input::get_singleton()->parse_input_event(motion);
    tree.advance(1.0 / 60.0);
    if (!spikes->get_label()->is_visible() || spikes->get_label()->get_text() != "DURABILITY 6/12") return 4;
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    // Read before the swap, because a back buffer's contents are not guaranteed afterwards.
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// How many pixels of a box about a point stand out from the ground.
int drawn(const Image& shot, Vector2 at, int half) {
    int n = 0;
    // Both ends count, so half 14 gives 29 × 29 = 841 pixels. Nothing is clipped: callers must
    // keep the box inside the picture.
    for (int dy = -half; dy <= half; ++dy)
        for (int dx = -half; dx <= half; ++dx) {
            const Color c = shot.get_pixel(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
            if (std::abs(c.r - GROUND.r) + std::abs(c.g - GROUND.g) + std::abs(c.b - GROUND.b) > 0.15f) ++n;
        }
    return n;
}

}  // namespace

TEST(TrapWindow, ATrapHoldsASpiderWornCaltropsShowTheirLabelAndFencesStandInFourFacings) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // The process id keeps runs at the same time from overwriting each other's picture.
    SHOT = "/tmp/quorvel_traps_" + std::to_string(getpid()) + ".png";
    const int code = run_windowed_child(draw_traps_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the traps' screenshot: %s\n", SHOT.c_str());
    EXPECT_GT(drawn(shot, TRAP_AT, 14), 60) << "the shut trap with the spider on it";
    EXPECT_GT(drawn(shot, SPIKES_AT + Vector2(0, -4), 16), 60) << "the caltrops";
    // The label 48 px above, to the left.
    EXPECT_GT(drawn(shot, SPIKES_AT + Vector2(-10, -42), 24), 20);
    // A patch of bare ground as the counter-check: if the threshold let the background through,
    // the counts above would prove nothing.
    EXPECT_LT(drawn(shot, Vector2(240, 30), 20), 5);
    // Each fence's middle post, and its rails beside it.
    for (const Vector2& at : FENCES) EXPECT_GT(drawn(shot, at + Vector2(0, -23), 6), 20);
}
