#pragma once

#include <memory>

#include "engine/render/material.h"

// A blend and light mode without a shader of its own: the additive embers, the unshaded interface art.
class CanvasItemMaterial : public Material {
    QCLASS(CanvasItemMaterial, Material)
public:
    CanvasItemMaterial() = default;
    CanvasItemMaterial(BlendMode blend, LightMode light) {
        set_blend_mode(blend);
        set_light_mode(light);
    }

    // Shared instances for the common cases, so items that use them still batch together.
    static std::shared_ptr<CanvasItemMaterial> shared(BlendMode blend, LightMode light = LIGHT_MODE_NORMAL);
    static std::shared_ptr<CanvasItemMaterial> additive() { return shared(BLEND_ADD); }
    static std::shared_ptr<CanvasItemMaterial> unshaded() { return shared(BLEND_MIX, LIGHT_MODE_UNSHADED); }

protected:
    std::shared_ptr<Material> _duplicate() const override {
        return std::make_shared<CanvasItemMaterial>(get_blend_mode(), get_light_mode());
    }
};
