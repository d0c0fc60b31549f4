#include "game/world/world.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/pcg32.h"
#include "engine/input/input.h"
#include "engine/render/shader_material.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/tile_map_layer.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/building/builder.h"
#include "game/props/campfire.h"
#include "game/quests/quest_log.h"
#include "game/world/follow_camera.h"
#include "game/world/forest_environment.h"
#include "game/world/map_area.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/world_atmosphere.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/warning_capture.h"

namespace {

std::vector<std::string> child_names(const Node* node) {
    std::vector<std::string> names;
    for (const Node* child : node->get_children()) names.push_back(child->get_name().str());
    return names;
}

}  // namespace

TEST_F(WorldTest, BuildsTheNodesThatExistInTheirOrderUnderTheirNames) {
    WarningCapture warnings;
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    // The scene's own children first, then those the start creates, in the order it creates them.
    EXPECT_EQ(
        child_names(world),
        (std::vector<std::string>{"Ground",        "Clearing",          "Entities",        "Camera",
                                  "RealmLighting", "NightmareSmoke",    "NightmareFogVeil", "HUD",
                                  "MusicDirector", "Regrowth",          "Quests",          "ForestEnvironment",
                                  "NightmareWave", "GameMenu",          "InventoryPanel",  "Builder",
                                  "Survival",      "WorldAtmosphere",   "Weather",         "WildSpawner",
                                  "DawnGlitch",    "TheEntity",         "ProfileTracker",  "WorldMap",
                                  "MapScreen",     "LetterPanel",       "SaveGame"}));
    EXPECT_EQ(static_cast<Node*>(world->atmosphere.get()), world->get_node("WorldAtmosphere"));
    EXPECT_NE(world->get_node_as<QuestLog>("Quests"), nullptr);
    EXPECT_EQ(world->quests.get(), world->get_node("Quests"));
    EXPECT_NE(world->get_node_as<NightmareWave>("NightmareWave"), nullptr);
    auto* clock = world->get_node_as<Survival>("Survival");
    ASSERT_NE(clock, nullptr);
    auto* player = world->get_node_as<Player>("Entities/Player");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(world->get_node_as<Campfire>("Entities/Campfire"), nullptr);
    // Build mode builds for the local player, under Entities.
    auto* builder = world->get_node_as<Builder>("Builder");
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(builder->get_player(), player);
    EXPECT_EQ(builder->get_entities(), world->get_node("Entities"));
    // The Entity hunts the local player and keeps to the camp's fire.
    auto* the_entity = world->get_node_as<TheEntity>("TheEntity");
    ASSERT_NE(the_entity, nullptr);
    EXPECT_EQ(the_entity->player.get(), player);
    EXPECT_EQ(the_entity->fire.get(), world->get_node("Entities/Campfire"));
    // The clock is bound to the local player: the solo player's fall loses the run.
    player->dead = true;
    player->remove_from_group("player");
    player->died.emit();
    run_seconds(Survival::END_DELAY + 0.1);
    EXPECT_TRUE(clock->over);
    // Ground and the camp drawing are hidden; the terrain shows the floor instead.
    EXPECT_FALSE(world->get_node_as<CanvasItem>("Ground")->is_visible());
    EXPECT_FALSE(world->get_node_as<CanvasItem>("Clearing")->is_visible());
    EXPECT_TRUE(warnings.lines().empty()) << warnings.lines().front();
}

TEST_F(WorldTest, FillsEveryGroundCellFromTheWorldSeedRowByRow) {
    World* world = start_main_scene();
    auto* ground = world->get_node_as<TileMapLayer>("Ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->get_used_cell_count(), 10752);
    // The generator's draws go to the cells a row at a time, top row first, each row left to right.
    Pcg32 expected(World::WORLD_SEED);
    std::map<int, int> tiles;
    for (int y = -42; y <= 41; ++y)
        for (int x = -64; x <= 63; ++x) {
            int tile = static_cast<int>(expected.randi_range(0, 3));
            ASSERT_EQ(ground->get_cell_source_id(Vector2i(x, y)), 0) << x << "," << y;
            ASSERT_EQ(ground->get_cell_atlas_coords(Vector2i(x, y)), Vector2i(tile, 0)) << x << "," << y;
            ++tiles[tile];
        }
    EXPECT_EQ(tiles.size(), 4u);
    for (Vector2i outside : {Vector2i(64, 0), Vector2i(-65, 0), Vector2i(0, 42), Vector2i(0, -43)})
        EXPECT_EQ(ground->get_cell_source_id(outside), -1);
}

TEST_F(WorldTest, TheForestTerrainCoversTheWorldWithTheKitsTwoTiles) {
    WarningCapture warnings;
    World* world = start_main_scene();
    auto* terrain = world->get_node_as<Polygon2D>("ForestEnvironment/ForestTerrain");
    ASSERT_NE(terrain, nullptr);
    EXPECT_TRUE(terrain->is_visible_in_tree());
    EXPECT_EQ(terrain->get_z_index(), -2);
    const Rect2& r = MapArea::RECT;
    std::vector<Vector2> corners{r.position, Vector2(r.position.x + r.size.x, r.position.y),
                                 r.position + r.size, Vector2(r.position.x, r.position.y + r.size.y)};
    EXPECT_EQ(terrain->get_polygon(), corners);
    auto material = std::dynamic_pointer_cast<ShaderMaterial>(terrain->get_material());
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->has_shader());
    EXPECT_EQ(material->get_shader()->get_path(), "assets/shaders/forest_terrain");
    for (auto [parameter, file] :
         {std::pair{"meadow", "assets/forest-kit/tiles/forest_tile_01_balanced.png"},
          std::pair{"earth", "assets/forest-kit/tiles/forest_tile_02_more-earth.png"}}) {
        SCOPED_TRACE(parameter);
        std::shared_ptr<Texture2D> tile = material->get_shader_texture(parameter);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->get_path(), file);
        EXPECT_FALSE(tile->is_placeholder());
        EXPECT_GT(tile->get_width(), 0);
    }
    // Nothing was missing: a lost shader or tile would have been reported.
    EXPECT_TRUE(warnings.lines().empty()) << warnings.lines().front();
}

// Which way each start opens, and that `skip_title` never outlives a start.
TEST_F(WorldTest, OpensByTheFirstOpeningThatHolds) {
    struct Row {
        const char* name;
        std::vector<String> args;
        bool skip_title;
        const char* player_class;  // nullptr: absent
        bool main_scene;
        World::Opening opening;
        const char* chosen;  // the calling remembered after the start; nullptr: none
        const char* role;    // the calling the player took; "" for none
    };
    const Row rows[] = {
        // The title waits for the player to choose: no calling is taken or remembered.
        {"first launch", {}, false, nullptr, true, World::OPENING_TITLE, nullptr, ""},
        {"restart", {}, true, "cleric", true, World::OPENING_CHAPTER, "cleric", "cleric"},
        // A legacy id is remembered as given and taken as its calling.
        {"restart with a legacy id",
         {},
         true,
         "orlisk",
         true,
         World::OPENING_CHAPTER,
         "orlisk",
         "sword_slinger"},
        {"capture", {"--capture"}, false, nullptr, true, World::OPENING_CAPTURE, nullptr, ""},
        {"capture wins over the self-check",
         {"--", "--release-smoke", "--capture"},
         false,
         nullptr,
         true,
         World::OPENING_CAPTURE,
         nullptr,
         ""},
        {"self-check", {"--release-smoke"}, false, nullptr, true, World::OPENING_RELEASE_SMOKE, nullptr, ""},
        {"capture with flags",
         {"--capture"},
         true,
         "engineer",
         true,
         World::OPENING_CAPTURE,
         "engineer",
         "engineer"},
        // A calling without skip_title is only remembered: the title would offer it.
        {"remembered calling, no skip", {}, false, "cleric", true, World::OPENING_TITLE, "cleric", ""},
        {"skip without a calling", {}, true, nullptr, true, World::OPENING_CHAPTER, nullptr, ""},
        // Only the running main scene shows the title.
        {"not the main scene", {}, false, nullptr, false, World::OPENING_CHAPTER, nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SceneTree fresh;
        Services::install(fresh);
        arguments(row.args);
        if (row.skip_title) World::set_flag(&fresh, World::SKIP_TITLE);
        if (row.player_class) World::set_flag(&fresh, World::PLAYER_CLASS, StringName(row.player_class));
        World* world = nullptr;
        if (row.main_scene) {
            ASSERT_EQ(fresh.change_scene(World::SCENE), OK);
            fresh.advance(SceneTree::PHYSICS_STEP);
            world = dynamic_cast<World*>(fresh.get_current_scene());
        } else {
            world = static_cast<World*>(World::make_scene());
            fresh.get_root()->add_child(world);
        }
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->get_opening(), row.opening);
        EXPECT_FALSE(World::has_flag(&fresh, World::SKIP_TITLE));
        if (row.chosen)
            EXPECT_EQ(World::get_flag(&fresh, World::PLAYER_CLASS).to_string_name(), StringName(row.chosen));
        else
            EXPECT_FALSE(World::has_flag(&fresh, World::PLAYER_CLASS));
        EXPECT_FALSE(world->is_resumed());
        auto* player = world->get_node_as<Player>("Entities/Player");
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->role, StringName(row.role));
    }
}

TEST_F(WorldTest, AContinueDropsItsFlagBeforeTheRestoreAndKeepsTheCalling) {
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::LOAD_RUN);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("engineer"));
    ASSERT_NE(start_main_scene(), nullptr);
    EXPECT_FALSE(World::has_flag(&tree, World::LOAD_RUN));
    EXPECT_FALSE(World::has_flag(&tree, World::SKIP_TITLE));
    // The restore sets the calling; the start neither takes one nor forgets the remembered one.
    EXPECT_EQ(World::get_flag(&tree, World::PLAYER_CLASS).to_string_name(), StringName("engineer"));
    auto* player = tree.get_current_scene()->get_node_as<Player>("Entities/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->role, StringName());
    // A second start, after the continue, is a fresh one with the title.
    ASSERT_EQ(tree.reload_current_scene(), OK);
    tree.advance(SceneTree::PHYSICS_STEP);
    auto* again = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->get_opening(), World::OPENING_TITLE);
}

TEST_F(WorldTest, TheFlagsOutliveAReloadOfTheWorld) {
    ASSERT_NE(start_playing(), nullptr);
    EXPECT_EQ(World::get_flag(&tree, World::PLAYER_CLASS).to_string_name(), StringName("ranger"));
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("sword_slinger"));
    ASSERT_EQ(tree.reload_current_scene(), OK);
    tree.advance(SceneTree::PHYSICS_STEP);
    auto* again = dynamic_cast<World*>(tree.get_current_scene());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->get_opening(), World::OPENING_CHAPTER);
    EXPECT_EQ(World::get_flag(&tree, World::PLAYER_CLASS).to_string_name(), StringName("sword_slinger"));
    EXPECT_EQ(tree.get_root()->get_node("World"), again);
}

TEST_F(WorldTest, ThePlayerWalksFromTheCampAndTheCameraFollows) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* player = world->get_node_as<Player>("Entities/Player");
    ASSERT_NE(player, nullptr);
    FollowCamera* camera = FollowCamera::current(&tree);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, world->get_node("Camera"));
    EXPECT_EQ(camera->get_target(), player);
    // The run has begun with a calling, so the figure wears its frames.
    EXPECT_EQ(player->role, StringName("ranger"));
    Vector2 start = player->get_global_position();
    EXPECT_LT(start.length(), 200.0f) << "the player begins at the camp";
    Input::get_singleton()->action_press("move_right");
    run_seconds(1.0);
    Input::get_singleton()->action_release("move_right");
    Vector2 walked = player->get_global_position() - start;
    EXPECT_GT(walked.x, 60.0f);
    EXPECT_NEAR(walked.y, 0.0f, 1.0f);
    // The view has come along: the player stays near the middle of the screen.
    Vector2 on_screen = tree.get_root_viewport()->world_to_screen(player->get_global_position());
    Vector2 middle = tree.get_root_viewport()->get_size() / 2.0f;
    EXPECT_LT((on_screen - middle).length(), 80.0f);
}
