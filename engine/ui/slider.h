#pragma once

#include "engine/ui/range.h"

// A value picked by dragging a grabber along a track, or by steps with the arrows and the D-pad.
class Slider : public Range {
    QCLASS(Slider, Range)
public:
    explicit Slider(bool vertical = false);
    bool editable = true;
    bool scrollable = true;
    bool is_dragging() const { return _dragging; }
    Vector2 get_minimum_size() const override;
    void _gui_input(const InputEventRef& event) override;
    void _draw() override;

    Signal<> drag_started;
    Signal<bool> drag_ended;  // whether the value changed during the drag

private:
    double _ratio_at(Vector2 local) const;
    void _nudge(int direction);
    bool _vertical;
    bool _dragging = false;
    double _drag_start_value = 0.0;
};

class HSlider : public Slider {
    QCLASS(HSlider, Slider)
public:
    HSlider() : Slider(false) {}
};

class VSlider : public Slider {
    QCLASS(VSlider, Slider)
public:
    VSlider() : Slider(true) {}
};
