#pragma once

#include "engine/ui/control.h"

// A value between a minimum and a maximum, snapped to a step, shared by sliders, bars and scroll bars.
class Range : public Control {
    QCLASS(Range, Control)
public:
    double get_min() const { return _min; }
    void set_min(double v);
    double get_max() const { return _max; }
    void set_max(double v);
    double get_step() const { return _step; }
    void set_step(double v);
    // The part of the range one screen shows (scroll bars); the value stops at max - page.
    double get_page() const { return _page; }
    void set_page(double v);
    double get_value() const { return _value; }
    // Snaps to the step and clamps; emits `value_changed` when the value moved.
    void set_value(double v);
    void set_value_no_signal(double v);
    bool allow_greater = false;
    bool allow_lesser = false;
    bool rounded = false;
    // 0 to 1 across the range.
    double get_as_ratio() const;
    void set_as_ratio(double ratio);

    Signal<double> value_changed;
    Signal<> changed;

    static void _bind(ClassInfo& info);

private:
    double _clamped(double v) const;
    double _min = 0.0, _max = 100.0, _step = 1.0, _page = 0.0, _value = 0.0;
};
