#pragma once

#include <memory>

#include "engine/io/resource.h"

// How a canvas item's pixels are combined with what lies beneath, whether 2D lights reach them, and
// (through ShaderMaterial) which shader draws them. Every draw carries one: none means the plain
// textured, tinted, lit draw.
class Material : public Resource {
    QCLASS(Material, Resource)
public:
    enum BlendMode { BLEND_MIX, BLEND_ADD, BLEND_SUB, BLEND_MUL, BLEND_PREMULT_ALPHA };
    // Normal: lit by the light pass; unshaded: drawn as is; light only: only where lights fall.
    enum LightMode { LIGHT_MODE_NORMAL, LIGHT_MODE_UNSHADED, LIGHT_MODE_LIGHT_ONLY };

    BlendMode get_blend_mode() const { return _blend_mode; }
    void set_blend_mode(BlendMode mode) { _blend_mode = mode; }
    LightMode get_light_mode() const { return _light_mode; }
    void set_light_mode(LightMode mode) { _light_mode = mode; }
    // True for materials drawn by a shader of their own, which sees one texture per draw call.
    virtual bool has_shader() const { return false; }
    // An independent copy of the same kind: what is set on it from here on leaves this one alone.
    std::shared_ptr<Material> duplicate() const { return _duplicate(); }

protected:
    virtual std::shared_ptr<Material> _duplicate() const;
    void _copy_modes_to(Material& copy) const {
        copy._blend_mode = _blend_mode;
        copy._light_mode = _light_mode;
    }

private:
    BlendMode _blend_mode = BLEND_MIX;
    LightMode _light_mode = LIGHT_MODE_NORMAL;
};
