// The dawns over a real run at the camp, in a real window at three sizes: the last seconds of a night
// under the rising light, a false dawn's reset bending the picture under its corrupted clock, and the last
// dawn's show as its light covers the screen and as its captions stand. Saved beside the other windowed
// checks' pictures to be looked at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/clock.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/label.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/ui/aubrel_show.h"
#include "game/ui/dawn_glitch.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/game/ui/windowed_run.h"
#include "tests/support/canvas_window.h"
#include "tests/support/screen_sizes.h"
#include "tests/support/virtual_display.h"

namespace {

double brightness(const Image& shot, ScreenSize s) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < s.h; y += 7)
        for (int x = 0; x < s.w; x += 7) {
            const Color c = shot.get_pixel(x, y);
            sum += (c.r + c.g + c.b) / 3.0;
            ++n;
        }
    return sum / n;
}

struct Window {
    CanvasWindow window;
    SceneTree tree;
    ScreenSize size{};
    World* world = nullptr;
    Survival* clock = nullptr;
    DawnGlitch* glitch = nullptr;

    int start(ScreenSize s) {
        size = s;
        if (int failed = window.open("quorvel dawn", s.w, s.h)) return failed;
        world = start_windowed_run(tree, s);
        if (!world) return 3;
        clock = world ? world->get_node_as<Survival>("Survival") : nullptr;
        glitch = world ? world->get_node_as<DawnGlitch>("DawnGlitch") : nullptr;
        return clock && glitch ? 0 : 4;
    }
    // The shot saved under `name`, and how bright it is on the whole.
    int shoot(const std::string& name, double& bright) {
        CanvasRenderer renderer(&tree);
        renderer.render(window.backend);
        std::shared_ptr<Image> shot = window.backend.read_pixels(size.w, size.h);
        window.display.swap_buffers();
        if (!shot || shot->save_png(name) != OK) return 5;
        bright = brightness(*shot, size);
        return 0;
    }
};

int draw_false_dawn(ScreenSize s) {
    Window w;
    if (int failed = w.start(s)) return failed;
    double night = 0;
    w.clock->hours = Survival::NIGHT_HOURS - 12.0 / Survival::HOUR_SECONDS;
    run_clocked_seconds(w.tree, 0.5);
    if (int failed = w.shoot("dawn_night_" + std::to_string(s.w) + ".png", night)) return failed;
    std::remove(("dawn_night_" + std::to_string(s.w) + ".png").c_str());
    // Three seconds before the dawn: the light well up, the stutter not yet begun.
    run_clocked_seconds(w.tree, 8.5);
    double lit = 0;
    if (int failed = w.shoot(screen_shot_name("dawn_light_", s), lit)) return failed;
    if (!(lit > night + 0.02)) {
        std::fprintf(stderr, "the dawn light does not brighten the camp (%f, %f)\n", night, lit);
        return 6;
    }
    // Through the dawn into the reset, until the clock shows a wrong face over the torn picture.
    while (!w.glitch->resetting) run_clocked_seconds(w.tree, SceneTree::PHYSICS_STEP);
    run_clocked_seconds(w.tree, 0.2);
    for (int i = 0; i < 30 && w.glitch->get_clock()->get_text() == String(DawnGlitch::DUSK_FACE); ++i)
        run_clocked_seconds(w.tree, SceneTree::PHYSICS_STEP);
    double torn = 0;
    return w.shoot(screen_shot_name("dawn_reset_", s), torn);
}

int draw_last_dawn(ScreenSize s) {
    Window w;
    if (int failed = w.start(s)) return failed;
    w.clock->skip_to(Survival::NIGHTS);
    w.clock->hours = Survival::NIGHT_HOURS - 0.5 / Survival::HOUR_SECONDS;
    while (!w.clock->aubrel()) run_clocked_seconds(w.tree, SceneTree::PHYSICS_STEP);
    auto* show = w.world->get_node_as<AubrelShow>("AubrelShow");
    if (!show) {
        std::fprintf(stderr, "no show at the last dawn\n");
        return 6;
    }
    run_clocked_seconds(w.tree, AubrelShow::COVERED_AT);
    double covered = 0;
    if (int failed = w.shoot(screen_shot_name("aubrel_covered_", s), covered)) return failed;
    if (!(covered > 0.85)) {
        std::fprintf(stderr, "the light does not cover the screen (%f)\n", covered);
        return 6;
    }
    run_clocked_seconds(w.tree, 3.6 - AubrelShow::COVERED_AT);
    double captions = 0;
    return w.shoot(screen_shot_name("aubrel_captions_", s), captions);
}

}  // namespace

TEST(DawnWindow, AFalseDawnsLightAndResetAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) draw_in_window(draw_false_dawn, s);
}

TEST(DawnWindow, TheLastDawnsShowAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) draw_in_window(draw_last_dawn, s);
}
