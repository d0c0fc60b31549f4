#pragma once

#include "engine/core/color.h"
#include "engine/core/variant.h"
#include "engine/scene/node2d.h"

class Player;

// The small plaque that floats above a player in the world, holding the name it was made with.
// Gap: the portrait, the name and level line in the prestige colour, the health bar with its trailing chip,
// the experience bar, the co-op name from the roster and the level-up effect belong to the name plates
// of the interface, which are not part of this build; until then the plate shows nothing.
class PlayerPlate : public Node2D {
    QCLASS(PlayerPlate, Node2D)
public:
    // Where the plate sits above its player's origin.
    static constexpr Vector2 LIFT{0.0f, -96.0f};

    // A plate named "Plate" for `player`, holding `name`; the caller adds it as the player's child. The
    // tint has no effect: a plate's colour follows its player's prestige.
    static PlayerPlate* create(Player* player, const String& name, Color tint);

    ObjectRef<Player> player;
    // The name given at creation.
    String given_name;
};
