#pragma once

#include "engine/ui/container.h"

// Paints its "panel" style box and keeps its children inside the box's content margins.
class PanelContainer : public Container {
    QCLASS(PanelContainer, Container)
public:
    PanelContainer() { set_mouse_filter(MOUSE_FILTER_STOP); }
    Vector2 get_minimum_size() const override;
    void _draw() override;

protected:
    void _sort() override;
};
