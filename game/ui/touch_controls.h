#pragma once

#include "engine/scene/canvas_layer.h"

// The touch layer: on-screen controls that turn touches into the game's ordinary input.
// Gap: the layer itself (the move stick, the attack, jump, use and rotate buttons and the small buttons
// for pause, pack, atlas and build mode) is not part of this build; only the question whether the game
// runs in touch mode is.
class TouchControls : public CanvasLayer {
    QCLASS(TouchControls, CanvasLayer)
public:
    // True on a phone or tablet, or when "--touch" is among the process's arguments or user arguments.
    static bool wanted();
};
