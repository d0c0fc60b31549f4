// The HUD's quest panel over a real run in a real window at three sizes, mid-chain: the totem's curse
// taken, the dog following home and one of the Alchemist's pages read. Saved beside the other windowed
// checks' pictures to be looked at.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "game/quests/quest_log.h"
#include "game/quests/stray_dog.h"
#include "game/ui/hud.h"
#include "game/ui/quest_panel.h"
#include "game/world/world.h"
#include "tests/game/ui/windowed_run.h"
#include "tests/support/canvas_window.h"
#include "tests/support/screen_sizes.h"
#include "tests/support/virtual_display.h"

namespace {

int draw_panel(ScreenSize s) {
    CanvasWindow window;
    if (int failed = window.open("quorvel quest panel", s.w, s.h)) return failed;
    SceneTree tree;
    World* world = start_windowed_run(tree, s);
    if (!world) return 3;
    auto* hud = world->get_node_as<Hud>("HUD");
    QuestLog* log = world->quests.get();
    StrayDog* dog = log ? log->dog.get() : nullptr;
    if (!hud || !log || !dog || !hud->quest_panel) return 4;
    run_clocked_seconds(tree, Hud::CHAPTER_SECONDS);
    log->take_totem(false);
    log->dog_found = true;
    dog->set_state(StrayDog::FOLLOWING);
    log->notes_read[0] = true;
    log->changed.emit();
    run_clocked_seconds(tree, 0.6);
    if (!hud->quest_panel->is_visible() || hud->quest_panel->get_child_count() != 4) {
        std::fprintf(stderr, "the panel does not list the three objectives\n");
        return 6;
    }
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(s.w, s.h);
    window.display.swap_buffers();
    return shot && shot->save_png(screen_shot_name("quest_panel_", s)) == OK ? 0 : 5;
}

}  // namespace

TEST(QuestPanelWindow, TheObjectivesMidChainAtThreeSizes) {
    for (ScreenSize s : SCREEN_SIZES) {
        SCOPED_TRACE(screen_shot_name("quest_panel_", s));
        std::string why;
        const int code = run_windowed_child([s] { return draw_panel(s); }, why);
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed";
    }
}
