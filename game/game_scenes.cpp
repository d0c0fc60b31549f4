#include "game/game_scenes.h"

#include "engine/scene/scene_registry.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/props/choppable_tree.h"
#include "game/world/world.h"

void register_game_scenes() {
    SceneRegistry::register_scene(Player::SCENE, &Player::make_scene);
    SceneRegistry::register_scene(Campfire::SCENE, &Campfire::make_scene);
    ChoppableTree::register_scenes();
    SceneRegistry::register_scene(World::SCENE, &World::make_scene);
}
