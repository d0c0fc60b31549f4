#pragma once

#include <cstdint>

#include "engine/core/signal.h"
#include "engine/scene/node.h"

// The Nightmare's creatures, wave by wave. This build holds only what the night clock writes, calls and
// hears: the Nightmare level, the call for reinforcements and the signal of a defeated wave; and the
// strength rule by which a creature's numbers grow with the level.
// Gap: planning, spawning, counting and guiding the creatures, the Nightmare lock, the return to the
// forest after the last kill and the route grid belong to the Nightmare wave's own build, which is not
// part of this one.
class NightmareWave : public Node {
    QCLASS(NightmareWave, Node)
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

    // The Nightmare level; the night clock writes it on every clock step.
    int64_t level = 1;

    // The last creature of the wave died, after the valley went back to the forest.
    Signal<> completed;

    // Spawns a wave; with reinforcements, a full wave joins the one that runs.
    void start(bool reinforcements = false);

    static void _bind(ClassInfo& info);
};
