#pragma once

#include "engine/core/variant.h"
#include "engine/ui/control.h"

// One field sign of the atlas's legend, drawn in a 16-pixel square by the map view's own hand, so the
// legend always shows the signs the map draws.
class LegendSign : public Control {
    QCLASS(LegendSign, Control)
public:
    static constexpr float SIZE = 16.0f;

    // `kind` and `color`, as a marker has them.
    explicit LegendSign(Dictionary entry = Dictionary());

    const Dictionary& get_entry() const { return _entry; }

    void _draw() override;

private:
    Dictionary _entry;
};
