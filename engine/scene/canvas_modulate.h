#pragma once

#include "engine/scene/node2d.h"

// Tints the whole canvas layer it sits in (night darkness on the world, never the interface layers):
// the layer's lit items are multiplied by this colour plus the sum of its lights; unshaded items skip it.
class CanvasModulate : public Node2D {
    QCLASS(CanvasModulate, Node2D)
public:
    CanvasModulate() { _lighting_node = true; }
    Color get_color() const { return _color; }
    void set_color(Color color) { _color = color; }

    static void _bind(ClassInfo& info);

private:
    Color _color{1, 1, 1, 1};
};
