#include "game/game_scenes.h"

#include "engine/scene/scene_registry.h"
#include "game/actors/player.h"

void register_game_scenes() {
    // The world and the trees register here as their classes join the game.
    SceneRegistry::register_scene(Player::SCENE, &Player::make_scene);
}
