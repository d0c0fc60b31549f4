#pragma once

#include "engine/core/vector2.h"
#include "engine/scene/node2d.h"

// The camp's fire as the creatures see it: where it stands, whether it burns, and how far its ward
// keeps the Entity off. The fire itself is a prop, above the creatures, and answers these for them.
class FireWard {
public:
    // The ward's reach of a fire at its first level.
    static constexpr double WARD_BASE = 420.0;

    virtual ~FireWard() = default;

    // The fire a creature holds by its node, or nullptr when that node is gone or is no fire.
    static FireWard* of(Node2D* fire) { return dynamic_cast<FireWard*>(fire); }

    virtual bool is_out() const = 0;
    virtual Vector2 ward_centre() const = 0;
    // 0 when out.
    virtual double ward_radius() const = 0;
};
