#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/vector2.h"

// The wave that owns a Nightmare creature, as the creature sees it: the level its strength grows with,
// and routes across the wave's grid. The wave itself belongs to the world, above the creatures.
class CreatureWave {
public:
    // How much a creature's numbers grow at a wave level.
    struct Strength {
        double health = 1.0;
        double damage = 1.0;
        double speed = 1.0;
    };

    // The growth runs from level 1 (none) and each part stops at its own ceiling; levels below 1 grow
    // nothing.
    static Strength strength(int64_t level);

    virtual ~CreatureWave() = default;

    // The Nightmare level the wave's creatures are made at.
    virtual int64_t creature_level() const = 0;
    // A list of points from near `from` to near `to` along free cells, or `to` alone.
    virtual std::vector<Vector2> route_between(Vector2 from, Vector2 to) = 0;
};
