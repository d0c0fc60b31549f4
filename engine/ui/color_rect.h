/*
 * Keeps one colour and paints the control's whole area with it on each draw; a new colour asks for
 * a redraw but no layout.
 */
#pragma once

#include "engine/ui/control.h"

// A plain rectangle of one colour.
class ColorRect : public Control {
    QCLASS(ColorRect, Control)
public:
    explicit ColorRect(Color color = Color(1, 1, 1, 1)) : _color(color) {}
    Color get_color() const { return _color; }
    void set_color(Color c) {
        _color = c;
        queue_redraw();
    }
    void _draw() override { draw_rect(Rect2(Vector2(), get_size()), _color); }
    static void _bind(ClassInfo& info);

private:
    Color _color;
};
