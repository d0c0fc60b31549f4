#pragma once

#include "game/building/structure.h"

// A pot of tar poured on the ground, which creatures wade through.
// Gap: the pool, the trigger, the slowing tick, the hover label and the debris come with the tar pot's own
// build.
class TarPot : public Structure {
    QCLASS(TarPot, Structure)
public:
    static constexpr int64_t MAX_HEALTH = 40;
    static constexpr double FOOTPRINT_RADIUS = 14.0;
    TarPot();

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -30.0; }

protected:
    void _build_body() override;
};
