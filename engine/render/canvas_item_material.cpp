/*
 * Keeps one shared material per blend and light mode, created on first request, so items with
 * equal modes get the same pointer.
 */
#include "engine/render/canvas_item_material.h"

QCLASS_IMPL(CanvasItemMaterial)

std::shared_ptr<CanvasItemMaterial> CanvasItemMaterial::shared(BlendMode blend, LightMode light) {
    static std::shared_ptr<CanvasItemMaterial> table[5][3];
    std::shared_ptr<CanvasItemMaterial>& slot = table[static_cast<int>(blend)][static_cast<int>(light)];
    if (!slot) slot = std::make_shared<CanvasItemMaterial>(blend, light);
    return slot;
}
