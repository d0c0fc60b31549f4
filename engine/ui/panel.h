#pragma once

#include "engine/ui/control.h"

// A control that only paints its "panel" style box.
class Panel : public Control {
    QCLASS(Panel, Control)
public:
    void _draw() override;
};
