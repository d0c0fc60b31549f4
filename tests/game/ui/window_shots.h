#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

// The three window sizes at which an interface widget is drawn for a person to look at, the names of its
// pictures (saved in the test's working directory beside the other screenshots), and the drawing loop.
struct ShotSize {
    int w, h;
};
inline const ShotSize SHOT_SIZES[] = {{1280, 720}, {960, 540}, {1920, 1080}};
inline const Color SHOT_GROUND(0.16f, 0.2f, 0.17f);

inline std::string shot_name(const char* prefix, ShotSize s) {
    return std::string(prefix) + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

// The tree of a drawing child at the window's size over the ground colour, with the game's services, and
// a world root "World" whose "Entities" hold a player of the calling in the middle of the screen.
inline Player* shot_world(SceneTree& tree, ShotSize size, const char* calling) {
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(size.w, size.h));
    tree.get_root_viewport()->set_clear_color(SHOT_GROUND);
    auto* world = new Node2D();
    world->set_name("World");
    tree.get_root()->add_child(world);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    world->add_child(entities);
    auto* player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    player->set_position(Vector2(size.w / 2.0f, size.h / 2.0f));
    entities->add_child(player);
    player->take_role(StringName(calling));
    return player;
}

// Draws `frames` frames, running `each_frame` before every step of the tree, then saves the last picture.
inline bool settle_and_save(SceneTree& tree, CanvasWindow& window, ShotSize size, const std::string& name,
                            int frames, const std::function<void()>& each_frame = {}) {
    CanvasRenderer renderer(&tree);
    for (int frame = 0; frame < frames; ++frame) {
        if (each_frame) each_frame();
        tree.advance(SceneTree::PHYSICS_STEP);
        renderer.render(window.backend);
        window.display.swap_buffers();
    }
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(size.w, size.h);
    window.display.swap_buffers();
    return shot->save_png(name) == OK;
}

// Runs `draw` in a windowed child once per size and checks the picture it saved under `prefix`; skips
// the test when no window can be made.
inline void shoot_every_size(const char* prefix, const std::function<int(ShotSize)>& draw) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    for (ShotSize size : SHOT_SIZES) {
        const std::string name = shot_name(prefix, size);
        SCOPED_TRACE(name);
        std::remove(name.c_str());
        std::string why;
        const int code = run_windowed_child([&draw, size] { return draw(size); }, why);
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed";
        Image shot;
        ASSERT_EQ(shot.load_png(name), OK);
        EXPECT_EQ(shot.get_width(), size.w);
        EXPECT_EQ(shot.get_height(), size.h);
        std::printf("%s: %s\n", prefix, std::filesystem::absolute(name).c_str());
    }
}
