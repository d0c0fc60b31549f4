#pragma once

#include "engine/core/string_name.h"
#include "engine/ui/control.h"

// The drawn sign over a square icon button: a cross for "close", two overlapping sheets for any other
// glyph. It lies over the whole button, lets the pointer through, and dims with the button.
class IconGlyph : public Control {
    QCLASS(IconGlyph, Control)
public:
    static constexpr float DISABLED_ALPHA = 0.4f;

    StringName glyph;

    void _ready() override;
    void _process(double delta) override;
    void _draw() override;

protected:
    void _resized() override { queue_redraw(); }

private:
    bool _button_disabled() const;

    bool _drawn_disabled = false;
};
