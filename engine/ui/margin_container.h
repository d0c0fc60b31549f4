#pragma once

#include "engine/ui/container.h"

// Keeps its children inside margins: the theme constants margin_left/top/right/bottom.
class MarginContainer : public Container {
    QCLASS(MarginContainer, Container)
public:
    Vector2 get_minimum_size() const override;
    void set_margin_all(int margin);

protected:
    void _sort() override;

private:
    float _margin(const char* name) const {
        return static_cast<float>(get_theme_constant(name, "MarginContainer"));
    }
};
