// Experience and levels.

#include "game/actors/player.h"

void Player::add_experience(int64_t amount) {
    experience += amount;
    // Gap: the boons' experience share, the level it reaches with its health and damage, the level-up
    // texts and `experience_changed` belong to the player's experience and levels, not built yet.
}
