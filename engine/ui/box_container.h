#pragma once

#include "engine/ui/container.h"

// Lines its children up in a row or a column: each gets its minimum, and the room left over goes to
// the children that expand, by their stretch ratios.
class BoxContainer : public Container {
    QCLASS(BoxContainer, Container)
public:
    enum AlignmentMode { ALIGNMENT_BEGIN, ALIGNMENT_CENTER, ALIGNMENT_END };
    explicit BoxContainer(bool vertical = false) : _vertical(vertical) {}
    bool is_vertical() const { return _vertical; }
    AlignmentMode get_alignment() const { return _alignment; }
    void set_alignment(AlignmentMode alignment) {
        _alignment = alignment;
        _queue_layout();
    }
    Vector2 get_minimum_size() const override;

protected:
    void _sort() override;

private:
    bool _vertical;
    AlignmentMode _alignment = ALIGNMENT_BEGIN;
};

class HBoxContainer : public BoxContainer {
    QCLASS(HBoxContainer, BoxContainer)
public:
    HBoxContainer() : BoxContainer(false) {}
};

class VBoxContainer : public BoxContainer {
    QCLASS(VBoxContainer, BoxContainer)
public:
    VBoxContainer() : BoxContainer(true) {}
};
