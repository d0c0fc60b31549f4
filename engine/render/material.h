#pragma once

#include "engine/io/resource.h"

// How a canvas item's pixels are combined with what lies beneath, and (through the kinds that derive from
// it) which shader draws them. Every draw carries one: none means the plain textured, tinted draw.
class Material : public Resource {
    QCLASS(Material, Resource)
public:
    enum BlendMode { BLEND_MIX, BLEND_ADD, BLEND_SUB, BLEND_MUL, BLEND_PREMULT_ALPHA };

    BlendMode get_blend_mode() const { return _blend_mode; }
    void set_blend_mode(BlendMode mode) { _blend_mode = mode; }

    // Gap: shader programs with named parameters, and whether a draw ignores 2D lights, come with
    // ShaderMaterial and CanvasItemMaterial, which the materials and lights work adds on this class.

private:
    BlendMode _blend_mode = BLEND_MIX;
};
