/*
 * Registers a canvas layer's properties, signals actual changes of visibility and works out the
 * layer's transform to the screen.
 */
#include "engine/scene/canvas_layer.h"

#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

QCLASS_IMPL(CanvasLayer)

void CanvasLayer::_bind(ClassInfo& info) {
    info.property("layer", &CanvasLayer::get_layer, &CanvasLayer::set_layer);
    info.property("visible", &CanvasLayer::is_visible, &CanvasLayer::set_visible);
    info.property("offset", &CanvasLayer::get_offset, &CanvasLayer::set_offset);
}

void CanvasLayer::set_visible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    visibility_changed.emit();
}

Transform2D CanvasLayer::get_final_transform() const {
    Transform2D t = get_transform();
    // The viewport's transform stands on the left, so it applies after the layer's own.
    if (_follow_viewport && get_tree()) t = get_tree()->get_root_viewport()->get_canvas_transform() * t;
    return t;
}
