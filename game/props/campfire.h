#pragma once

#include "engine/physics/static_body2d.h"

// The one fire of the camp. This build holds only what the night clock reads: where the fire stands
// (its position) and whether it is out.
// Gap: fuel, levels, feeding, the ward, the light and the flames belong to the campfire's own build,
// which is not part of this one.
class Campfire : public StaticBody2D {
    QCLASS(Campfire, StaticBody2D)
public:
    // The fire is out: no ward, no light, no flames.
    bool out = false;

    static void _bind(ClassInfo& info);
};
