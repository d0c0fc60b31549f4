/*
 * Keeps one process-wide generator, seeded from the system on first use and reseeded in place, so
 * references from shared stay valid.
 */
#include "engine/core/random.h"

#include <random>

namespace {

uint64_t entropy_seed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

Pcg32& Random::shared() {
    static Pcg32 generator(entropy_seed());
    return generator;
}

void Random::seed_shared(uint64_t seed) {
    shared().set_seed(seed);
}

void Random::seed_shared_from_entropy() {
    shared().set_seed(entropy_seed());
}
