#include "engine/scene/canvas_item.h"

QCLASS_IMPL(CanvasItem)

void CanvasItem::_bind(ClassInfo& info) {
    info.property("visible", &CanvasItem::is_visible, &CanvasItem::set_visible);
    info.property("modulate", &CanvasItem::get_modulate, &CanvasItem::set_modulate);
    info.property("self_modulate", &CanvasItem::get_self_modulate, &CanvasItem::set_self_modulate);
    info.property("z_index", &CanvasItem::get_z_index, &CanvasItem::set_z_index);
}

void CanvasItem::set_visible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    visibility_changed.emit();
}

CanvasItem* CanvasItem::get_parent_item() const {
    return dynamic_cast<CanvasItem*>(get_parent());
}

bool CanvasItem::is_visible_in_tree() const {
    for (const CanvasItem* c = this; c; c = c->get_parent_item())
        if (!c->_visible) return false;
    return true;
}

Color CanvasItem::get_modulate_in_tree() const {
    Color c = _modulate;
    for (const CanvasItem* p = get_parent_item(); p; p = p->get_parent_item()) c = c * p->_modulate;
    return c;
}

int CanvasItem::get_z_in_tree() const {
    int z = _z_index;
    if (!_z_as_relative) return z;
    for (const CanvasItem* p = get_parent_item(); p; p = p->get_parent_item()) {
        z += p->_z_index;
        if (!p->_z_as_relative) break;
    }
    return z;
}

Transform2D CanvasItem::get_global_transform() const {
    CanvasItem* parent = get_parent_item();
    return parent ? parent->get_global_transform() * get_transform() : get_transform();
}
