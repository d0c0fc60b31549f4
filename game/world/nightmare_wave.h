#pragma once

#include <cstdint>

#include "engine/core/signal.h"
#include "engine/scene/node.h"

// The Nightmare's creatures, wave by wave. This build holds only what the night clock writes, calls and
// hears: the Nightmare level, the call for reinforcements and the signal of a defeated wave.
// Gap: planning, spawning, counting and guiding the creatures, the Nightmare lock, the return to the
// forest after the last kill and the route grid belong to the Nightmare wave's own build, which is not
// part of this one.
class NightmareWave : public Node {
    QCLASS(NightmareWave, Node)
public:
    // The Nightmare level; the night clock writes it on every clock step.
    int64_t level = 1;

    // The last creature of the wave died, after the valley went back to the forest.
    Signal<> completed;

    // Spawns a wave; with reinforcements, a full wave joins the one that runs.
    void start(bool reinforcements = false);

    static void _bind(ClassInfo& info);
};
