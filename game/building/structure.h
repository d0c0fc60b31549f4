#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/physics/static_body2d.h"

// The base of everything the players build: a static body under the world's Entities. This build holds
// what the creatures, their route grid and the player's mending blows read: the structures' layer, the
// preview form that build mode moves under the pointer (which must never count as an obstacle), health
// with its worn tint, and repair.
// Gap: the blueprint, facing, the health bar, dismantling, the kinds' art and body hooks and the
// checkpoint hooks arrive with the structures' own build; until then a structure's shape is whatever its
// maker adds.
class Structure : public StaticBody2D {
    QCLASS(Structure, StaticBody2D)
public:
    // Fences and everything else built that blocks: creatures collide with it and cannot see through it.
    static constexpr uint32_t LAYER_STRUCTURES = 8;
    // The tint of a structure worn down to nothing; a sound one is white.
    static constexpr Color WORN{0.62f, 0.52f, 0.47f};
    static constexpr const char* REPAIR_CUE = "hammer";

    Structure();

    // Build mode's translucent preview: it takes no collision layer or mask and joins no group. Set before
    // entering the world.
    bool ghost = false;
    // Set to `max_health` at start-up; 0 means wrecked.
    int64_t health = 0;
    int64_t max_health = 1;
    // The player credited with building it; nobody for a structure that came with the world.
    ObjectRef<Node> builder;

    // Mends by `amount` up to `max_health`. False, and nothing changes, for a ghost, a wrecked or an
    // undamaged structure.
    bool repair(int64_t amount);
    // White for full health, shading toward WORN as it wears down.
    Color worn_tint() const;

    static void _bind(ClassInfo& info);

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _ready() override;
};
