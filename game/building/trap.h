#pragma once

#include "game/building/structure.h"

// A bear trap: it lies flat where creatures walk over it.
// Gap: the jaws, the trigger, the spring, its re-arming and wearing out, the hover label and the debris
// come with the traps' own build.
class Trap : public Structure {
    QCLASS(Trap, Structure)
public:
    static constexpr int64_t MAX_HEALTH = 1;
    static constexpr double FOOTPRINT_RADIUS = 15.0;
    Trap();

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -16.0; }

protected:
    void _build_body() override;
};
