#pragma once

#include "engine/core/string_name.h"
#include "engine/core/variant.h"

class Node;

// The client's side of a mirrored effect: the kind and argument list the host sent, played again through
// the same operation of CombatFx or Sfx. The list comes from another peer, so it is read through one
// fixed table from kind to operation that checks the number of arguments, each one's kind and that every
// number is finite, clamps counts, and refuses unknown kinds, unknown cues, a pitch of 0 or below and a
// pitch jitter of 1 or more (either would stop the sound or turn its pitch over).
class EffectReplay {
public:
    EffectReplay() = delete;

    // The most particles one replayed burst may have, and motes one replayed kill may send.
    static constexpr int64_t MAX_PARTICLES = 64;
    static constexpr int64_t MAX_MOTES = 32;
    // The font sizes a replayed floating text may ask for.
    static constexpr int64_t MIN_TEXT_SIZE = 6;
    static constexpr int64_t MAX_TEXT_SIZE = 96;

    // Plays the effect under `host` (the client's copy of the host's node, or its own `Entities`).
    // Answers false, having made nothing, when the kind is unknown or the arguments are refused.
    static bool replay(const StringName& kind, Node* host, const Array& args);
};
