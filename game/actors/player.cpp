#include "game/actors/player.h"

QCLASS_IMPL(Player)

void Player::_bind(ClassInfo& info) {
    info.property("experience", &Player::experience);
    info.property("dead", &Player::dead);
    info.property("killed_by", &Player::killed_by);
}

Player::Player() {
    // Every living, present player is found through this group.
    add_to_group("player");
}

void Player::add_experience(int64_t amount) {
    experience += amount;
    // Gap: the boons' experience share, the level it reaches with its health and damage, the level-up
    // texts and `experience_changed` belong to the player's experience and levels, not part of this build.
}

void Player::revive(Vector2 at) {
    if (!dead) return;
    dead = false;
    killed_by = StringName();
    set_global_position(at);
    add_to_group("player");
    // Gap: half health, the grace after rising, the teleport that resets the drawn motion, the rising
    // presentation and `revived` belong to the player's health and revival, not part of this build.
}
