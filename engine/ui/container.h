#pragma once

#include "engine/ui/control.h"

// A control that places its children itself, from their minimum sizes and size flags.
class Container : public Control {
    QCLASS(Container, Control)
public:
    Container();
    // Puts a child in `rect`, honouring its size flags inside the rectangle.
    void fit_child_in_rect(Control* child, Rect2 rect);
    // Children that take part in the layout: visible controls.
    std::vector<Control*> get_layout_children() const;
    // The largest minimum among the layout children, for containers that stack them in one slot.
    Vector2 largest_child_minimum() const;
    Signal<> sort_children;

protected:
    void _layout_children() override {
        _sort();
        sort_children.emit();
    }
    virtual void _sort() {}
};
