#pragma once

#include "engine/ui/button.h"

// The ability bar's button: an ordinary button whose hover tooltip is a small dark panel holding the
// skill's words, wrapped.
class SkillButton : public Button {
    QCLASS(SkillButton, Button)
public:
    static constexpr Color TOOLTIP_FILL{0.025f, 0.035f, 0.045f, 0.97f};
    static constexpr float TOOLTIP_WIDTH = 184.0f;
    static constexpr float TOOLTIP_TEXT_WIDTH = 168.0f;

    Control* _make_custom_tooltip(const String& text) const override;
};
