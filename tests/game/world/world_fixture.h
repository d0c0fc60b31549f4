#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/io/args.h"
#include "engine/scene/scene_tree.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/world/world.h"

// A game tree with its services, on which a world starts as the game starts it: as the main scene, with
// the flags and the arguments a test gives it.
class WorldTest : public testing::Test {
protected:
    void SetUp() override {
        register_game_scenes();
        Services::install(tree);
    }
    void TearDown() override { Args::set_process(Args()); }

    void arguments(std::vector<String> args) { Args::set_process(Args(std::move(args))); }

    // The world enters as the main scene at the end of the first frame, as the game opens it.
    World* start_main_scene() {
        EXPECT_EQ(tree.change_scene(World::SCENE), OK);
        tree.advance(SceneTree::PHYSICS_STEP);
        return dynamic_cast<World*>(tree.get_current_scene());
    }

    // A run already playing with `calling`, as a restart opens it: no title in front of the world.
    World* start_playing(const char* calling = "ranger") {
        World::set_flag(&tree, World::SKIP_TITLE);
        World::set_flag(&tree, World::PLAYER_CLASS, StringName(calling));
        return start_main_scene();
    }

    // Frames of real time, each one physics tick long.
    void run_seconds(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += SceneTree::PHYSICS_STEP)
            tree.advance(SceneTree::PHYSICS_STEP);
    }

    SceneTree tree;
};
