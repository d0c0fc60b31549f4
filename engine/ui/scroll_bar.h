#pragma once

#include "engine/ui/range.h"

// A track with a grabber as long as the page is of the whole; dragging or the wheel moves the value.
class ScrollBar : public Range {
    QCLASS(ScrollBar, Range)
public:
    explicit ScrollBar(bool vertical = true);
    bool is_vertical() const { return _vertical; }
    Vector2 get_minimum_size() const override;
    void _gui_input(const InputEventRef& event) override;
    void _draw() override;
    // The grabber in the bar's coordinates.
    Rect2 get_grabber_rect() const;
    float wheel_step = 40.0f;

private:
    bool _vertical;
    bool _dragging = false;
    float _drag_offset = 0.0f;
};
