#pragma once

#include "engine/ui/range.h"

// A bar filled to its value, with its percentage written over it unless asked not to.
class ProgressBar : public Range {
    QCLASS(ProgressBar, Range)
public:
    enum FillMode { FILL_BEGIN_TO_END, FILL_END_TO_BEGIN, FILL_TOP_TO_BOTTOM, FILL_BOTTOM_TO_TOP };
    ProgressBar();
    bool show_percentage = true;
    FillMode fill_mode = FILL_BEGIN_TO_END;
    Vector2 get_minimum_size() const override;
    void _draw() override;
};
