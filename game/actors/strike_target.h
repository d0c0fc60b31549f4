#pragma once

#include <cstdint>

#include "engine/core/rect2.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"

class Player;

// What a player's blow can land on: every member of the group "melee_targets" (creatures, trees,
// boulders, the barricade) takes the blow itself and answers how it went, and the player feels that answer
// (see `Player::IMPACTS`). Targets come from several parts of the game, so the striker asks for this side
// of them only.
class StrikeTarget {
public:
    virtual ~StrikeTarget() = default;

    // Takes a blow of `damage` from `source` along `direction`; answers "kill", "fell", "flesh", "wood",
    // "deflect", or the empty id when it took no blow.
    virtual StringName receive_strike(int64_t damage, Player* source, Vector2 direction) = 0;
    // The rectangle, relative to the target's position, that counts as pointing at it; empty for a target
    // that is aimed at only by its direction.
    virtual Rect2 aim_box() const { return Rect2(); }
};
