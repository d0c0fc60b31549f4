#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/clock.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/world/world.h"
#include "tests/support/screen_sizes.h"
#include "tests/support/virtual_display.h"

// A ranger's run already playing in a tree drawn at `size`, as a restart opens it, on the manual process
// clock; nullptr when the world does not start.
inline World* start_windowed_run(SceneTree& tree, ScreenSize size) {
    Clock::use_manual(1'000'000'000);
    register_game_scenes();
    Services::install(tree);
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(size.w), static_cast<float>(size.h)));
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("ranger"));
    if (tree.change_scene(World::SCENE) != OK) return nullptr;
    tree.advance(SceneTree::PHYSICS_STEP);
    return dynamic_cast<World*>(tree.get_current_scene());
}

// Runs `draw` at `size` in a windowed child and checks that it drew; skips the test when no window can be
// made.
inline void draw_in_window(int (*draw)(ScreenSize), ScreenSize size) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    std::string why;
    const int code = run_windowed_child([&] { return draw(size); }, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
}
