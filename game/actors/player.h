#pragma once

#include <cstdint>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/physics/character_body2d.h"

// The character of one player. This build holds only what the night clock reads and calls: whether the
// player has fallen and to what, the fall itself as a signal, the night's experience and the rising at
// the fire.
// Gap: movement, input, items, strikes, skills, health and the fall itself (`_die`), levels and boons,
// and co-op prediction belong to the player character's own build, which is not part of this one.
class Player : public CharacterBody2D {
    QCLASS(Player, CharacterBody2D)
public:
    Player();

    // Total experience gained in this run.
    int64_t experience = 0;
    // Fallen: out of the group "player" until revived.
    bool dead = false;
    // The cause of the last fall ("bite", "entity" or "potion"); empty while alive.
    StringName killed_by;

    // After the player fell.
    Signal<> died;

    void add_experience(int64_t amount);
    // Rise again at a point; does nothing for a player who is alive.
    void revive(Vector2 at);

    static void _bind(ClassInfo& info);
};
