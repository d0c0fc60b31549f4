#pragma once

#include "engine/ui/container.h"

// Puts every child at its minimum size in its middle.
class CenterContainer : public Container {
    QCLASS(CenterContainer, Container)
public:
    bool use_top_left = false;
    Vector2 get_minimum_size() const override;

protected:
    void _sort() override;
};
