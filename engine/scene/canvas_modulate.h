#pragma once

#include "engine/scene/node2d.h"

// Tints the whole world canvas it sits in (night darkness is one). The tint is kept here for the
// renderer to apply.
class CanvasModulate : public Node2D {
    QCLASS(CanvasModulate, Node2D)
public:
    Color get_color() const { return _color; }
    void set_color(Color color) { _color = color; }

    // Gap: the tint is applied to the canvas (under the light pass) by the lights work; until then it is
    // stored and drawn as no tint.

    static void _bind(ClassInfo& info);

private:
    Color _color{1, 1, 1, 1};
};
