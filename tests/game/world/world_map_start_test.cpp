// The world root's atlas: made with the world, painted on every struck hour, pinged by the G key.
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/input/input.h"
#include "engine/input/input_event_key.h"
#include "engine/render/image.h"
#include "engine/scene/node2d.h"
#include "game/actors/player.h"
#include "game/world/map_area.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "game/world/world_map.h"
#include "tests/game/world/world_fixture.h"

// The atlas is found by name under the running world, so this covers the wiring between world,
// survival clock and map, not just the map's own methods.
TEST_F(WorldTest, TheAtlasFollowsTheLocalPlayerAndRepaintsOnEveryStruckHour) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* atlas = world->get_node_as<WorldMap>("WorldMap");
    ASSERT_NE(atlas, nullptr);
    auto* player = world->get_node_as<Player>("Entities/Player");
    // Both the first reveal and the first paint wait for a frame; without this run the player's
    // spot would still be fogged and the terrain transparent.
    run_seconds(0.1);
    EXPECT_TRUE(atlas->is_explored(player->get_global_position())) << "the first tick clears around the player";
    EXPECT_FALSE(atlas->is_explored(Vector2(3000, 2000)));
    EXPECT_EQ(atlas->get_terrain_image()->get_pixel(10, 10).a, 1.0f) << "painted at the end of its first frame";

    // A tree that stands after the paint shows on the next struck hour.
    auto* tree_node = new Node2D();
    tree_node->set_position(Vector2(1200, -900));
    auto* trunk = new Node2D();
    trunk->set_name("TrunkCollision");
    tree_node->add_child(trunk);
    world->get_node("Entities")->add_child(tree_node);
    const Vector2 crown = WorldMap::to_map(Vector2(1200, -900)) + Vector2(0, -3);
    const auto crown_colour = [&] {
        return atlas->get_terrain_image()->get_pixel(static_cast<int>(crown.x) + 2, static_cast<int>(crown.y) + 1);
    };
    // Read before the signal, this shows that standing in Entities changes nothing by itself. The
    // tree maps to (331, 111.75) and its crown centre to (331, 108.75); cut to whole numbers, with
    // 2 and 1 added, that gives pixel (333, 109).
    EXPECT_NE(crown_colour(), WorldMap::TREE);
    // No tick follows before the colour is read, so the repaint has to finish inside the emit.
    world->get_node_as<Survival>("Survival")->hour_struck.emit(1);
    EXPECT_NEAR(crown_colour().g, WorldMap::TREE.g, 0.5 / 255.0);
    EXPECT_NEAR(crown_colour().r, WorldMap::TREE.r, 0.5 / 255.0);
}

TEST_F(WorldTest, TheGKeyPingsTheAtlasAtTheAimPoint) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* atlas = world->get_node_as<WorldMap>("WorldMap");
    ASSERT_NE(atlas, nullptr);
    Clock::use_manual(5'000'000);
    run_seconds(0.1);
    Input::get_singleton()->parse_input_event(InputEventKey::make(KEY_G, true));
    Input::get_singleton()->parse_input_event(InputEventKey::make(KEY_G, false));
    tree.advance(SceneTree::PHYSICS_STEP);
    ASSERT_EQ(atlas->pings.size(), 1u);
    EXPECT_EQ(atlas->pings[0].position, MapArea::clamp(Input::get_singleton()->get_world_mouse_position()));
}
