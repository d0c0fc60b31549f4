#pragma once

#include "game/building/structure.h"

// Caltrops: iron spikes that lie flat where creatures walk over them.
// Gap: the sprite, the trigger, the stabs, the tint by uses, the hover label and the debris come with the
// traps' own build.
class SpikeTrap : public Structure {
    QCLASS(SpikeTrap, Structure)
public:
    static constexpr int64_t MAX_HEALTH = 40;
    static constexpr double FOOTPRINT_RADIUS = 24.0;
    SpikeTrap();

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -46.0; }

protected:
    void _build_body() override;
};
