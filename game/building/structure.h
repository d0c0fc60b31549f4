#pragma once

#include <cstdint>

#include "engine/physics/static_body2d.h"

// The base of everything the players build: a static body under the world's Entities. This build holds
// only what the creatures and their route grid read: the structures' layer, and the preview form that
// build mode moves under the pointer, which must never count as an obstacle.
// Gap: the blueprint, facing, health with its worn tint and bar, repair, dismantling, the group
// "structures", the kinds' art and body hooks and the checkpoint hooks arrive with the structures' own
// build; until then a structure's shape is whatever its maker adds.
class Structure : public StaticBody2D {
    QCLASS(Structure, StaticBody2D)
public:
    // Fences and everything else built that blocks: creatures collide with it and cannot see through it.
    static constexpr uint32_t LAYER_STRUCTURES = 8;

    Structure();

    // Build mode's translucent preview: it takes no collision layer or mask. Set before entering the
    // world.
    bool ghost = false;

    static void _bind(ClassInfo& info);

protected:
    void _enter_tree() override;
};
