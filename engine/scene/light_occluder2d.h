#pragma once

#include <vector>

#include "engine/scene/node2d.h"

// A closed polygon, in the node's coordinates, that casts a shadow from every shadow-casting light
// whose range_item_cull_mask shares a bit with occluder_light_mask.
class LightOccluder2D : public Node2D {
    QCLASS(LightOccluder2D, Node2D)
public:
    LightOccluder2D() { _lighting_node = true; }
    const std::vector<Vector2>& get_polygon() const { return _polygon; }
    void set_polygon(std::vector<Vector2> polygon) { _polygon = std::move(polygon); }
    int get_occluder_light_mask() const { return _mask; }
    void set_occluder_light_mask(int mask) { _mask = mask; }

    static void _bind(ClassInfo& info);

private:
    std::vector<Vector2> _polygon;
    int _mask = 1;
};
