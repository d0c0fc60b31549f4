#pragma once

#include "engine/core/variant.h"

class Player;

// What a thing lying or standing in the world answers so that a player can find, highlight, describe
// and use it: piles, chests, backpacks, grave crosses, the campfire, quest pickups and the followers. A
// node takes part by deriving from this as well as from its own node class and by joining the group
// "interactables" while it is available; the player looks only at members of that group.
class Interactable {
public:
    virtual ~Interactable() = default;

    // May a player's focus settle here now. It takes no player, so a node whose answer depends on one
    // asks for the local one.
    virtual bool can_interact() const = 0;
    // The highlight of the local player's focus; called again freely, so it must be idempotent.
    virtual void set_focused(bool focused) = 0;
    // The one-line prompt, read when the focus arrives and every frame while it stays.
    virtual String interact_text() const = 0;
    // Runs on the host or in a solo game only, for the player who acted.
    virtual void interact(Player* actor) = 0;
};
