#pragma once

#include "engine/ui/container.h"

class ScrollBar;

// Shows one child through a window that scrolls: by the wheel, by dragging its bars, or on a touch
// screen by dragging the content.
class ScrollContainer : public Container {
    QCLASS(ScrollContainer, Container)
public:
    enum ScrollMode {
        SCROLL_MODE_DISABLED,
        SCROLL_MODE_AUTO,
        SCROLL_MODE_SHOW_ALWAYS,
        SCROLL_MODE_SHOW_NEVER
    };
    ScrollContainer();

    ScrollMode get_horizontal_scroll_mode() const { return _h_mode; }
    void set_horizontal_scroll_mode(ScrollMode mode) {
        _h_mode = mode;
        update_minimum_size();
    }
    ScrollMode get_vertical_scroll_mode() const { return _v_mode; }
    void set_vertical_scroll_mode(ScrollMode mode) {
        _v_mode = mode;
        update_minimum_size();
    }
    float get_h_scroll() const;
    void set_h_scroll(float value);
    float get_v_scroll() const;
    void set_v_scroll(float value);
    // The most either scroll can go: content size minus the visible size.
    Vector2 get_max_scroll() const;
    // Scrolls just enough that `control` (a descendant) is in view.
    void ensure_control_visible(Control* control);
    ScrollBar* get_h_scroll_bar() const { return _hbar; }
    ScrollBar* get_v_scroll_bar() const { return _vbar; }
    Control* get_content() const;

    Vector2 get_minimum_size() const override;
    void _gui_input(const InputEventRef& event) override;

protected:
    void _sort() override;

private:
    void queue_sort_now();
    ScrollBar* _hbar;
    ScrollBar* _vbar;
    ScrollMode _h_mode = SCROLL_MODE_AUTO;
    ScrollMode _v_mode = SCROLL_MODE_AUTO;
    Vector2 _content_size;
    Vector2 _view;
    bool _dragging = false;
    Vector2 _drag_from;
    Vector2 _drag_scroll;
};
