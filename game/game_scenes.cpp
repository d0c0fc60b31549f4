#include "game/game_scenes.h"

void register_game_scenes() {
    // The world, the player and the trees register here as their classes join the game.
}
