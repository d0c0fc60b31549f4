// Health, falling and revival.
// Gap: hurt and its grace, defences, regeneration, devouring, the fall itself (`_die`), parking a lost
// guest and the rising presentation belong here; not built yet.

#include "game/actors/player.h"

void Player::revive(Vector2 at) {
    if (!dead) return;
    dead = false;
    killed_by = StringName();
    add_to_group("player");
    // The risen must not be drawn sliding over from where they fell.
    teleport(at);
    // Gap: half health, the grace after rising, the rising presentation and `revived` belong to the
    // player's health and revival, not built yet.
}
