#pragma once

#include <set>
#include <cstdint>

#include "engine/core/variant.h"

class Session;

// The "sights" scenario of the co-op driver: what a guest sees of the host's doings. Soon after the launch
// the host feeds its fire up a level, fells the tree nearest the fire with its own character's blows and
// turns the valley to the Nightmare, whose wave rises; later each peer prints the same lines of what its
// world shows: the fire's level and wood, the trees felled since the launch, the realm and the living
// spiders. The guest looks a little later than the host, as it shows the host's world a little behind.
class CoopSights {
public:
    static constexpr uint64_t HOST_ACTS_MS = 800;
    static constexpr uint64_t HOST_LOOKS_MS = 3500;
    static constexpr uint64_t GUEST_LOOKS_MS = 4000;

    // At the launch: the trees standing now, by net id.
    void launched(const Session& session);
    // The host's doings; false when the world lacks what they need.
    bool act(Session& session);
    void print(const Session& session) const;

private:
    std::set<String> _standing;
};
