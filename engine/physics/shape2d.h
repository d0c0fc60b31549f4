#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/physics/convex_core2d.h"

// A collision shape in its own frame, shared by every node and query that uses it. Changing it moves
// it at once for every body that holds it.
class Shape2D : public Object {
    QCLASS(Shape2D, Object)
public:
    // The shape as a convex core in its own frame.
    virtual ConvexCore2D get_core() const = 0;

    Signal<> changed;
};

using Shape2DRef = std::shared_ptr<Shape2D>;
