#pragma once

#include <cstdint>

#include "engine/core/pcg32.h"

// The shared unseeded generator: every random choice that is not world generation draws from it (sound
// variants, loot rolls, spawn spots), so such choices never disturb the seeded generators of the forest.
// It starts from OS entropy; tests seed it to a fixed value before each test so a failure reproduces.
class Random {
public:
    static Pcg32& shared();
    static void seed_shared(uint64_t seed);
    static void seed_shared_from_entropy();
};
