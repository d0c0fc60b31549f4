#pragma once

#include "engine/core/vector2.h"

// A vector that follows a moving target like a critically damped spring: it closes in without ever
// overshooting, and it keeps its velocity between steps, so a target that jumps away and back again is
// left smoothly instead of with a jolt.
struct SmoothedVector {
    Vector2 value;
    Vector2 velocity;

    // One step of `delta` seconds toward `target`; after `smooth_time` seconds about 60 % of a jump is
    // closed. Returns the new value.
    Vector2 step(Vector2 target, double smooth_time, double delta);
};
