#pragma once

#include "engine/ui/range.h"

// A bar filled to its value, with its percentage written over it unless asked not to.
class ProgressBar : public Range {
    QCLASS(ProgressBar, Range)
public:
    enum FillMode { FILL_BEGIN_TO_END, FILL_END_TO_BEGIN, FILL_TOP_TO_BOTTOM, FILL_BOTTOM_TO_TOP };
    ProgressBar();
    bool is_percentage_shown() const { return _show_percentage; }
    void set_show_percentage(bool show) {
        _show_percentage = show;
        update_minimum_size();
    }
    FillMode fill_mode = FILL_BEGIN_TO_END;
    Vector2 get_minimum_size() const override;
    void _draw() override;

private:
    bool _show_percentage = true;
};
