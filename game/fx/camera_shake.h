#pragma once

#include "engine/core/vector2.h"

class SceneTree;

// A camera that takes shakes, and the one way the game asks for one. The blows, bites and flares that
// shake the view happen among the actors and props, below the world that owns the camera, so they ask
// through here and never reach for the camera's own class.
class CameraShake {
public:
    virtual ~CameraShake() = default;

    // Shakes the tree's current camera by `amount` of trauma, kicked along `direction` when one is given;
    // nothing when there is no tree or the current camera takes no shakes.
    static void shake(const SceneTree* tree, double amount, Vector2 direction = Vector2());

    virtual void add_trauma(double amount, Vector2 direction = Vector2()) = 0;
};
