#pragma once

#include "engine/ui/container.h"

// Puts every child at its minimum size in its middle.
class CenterContainer : public Container {
    QCLASS(CenterContainer, Container)
public:
    bool is_using_top_left() const { return _use_top_left; }
    void set_use_top_left(bool top_left) {
        _use_top_left = top_left;
        _queue_layout();
    }
    Vector2 get_minimum_size() const override;

protected:
    void _sort() override;

private:
    bool _use_top_left = false;
};
