/*
 * Lays out one child larger than the visible area and shifts it by the values of two scroll bars.
 * The bars hold the scroll position; no separate copy is kept apart from the one taken when a drag
 * starts. Wheel, drag and the setters change a bar's value, its signal runs the layout, and the
 * layout moves the content. The layout also feeds sizes back to the bars as their maximum and
 * page, which sets how far they can go.
 */
#include "engine/ui/scroll_container.h"

#include <algorithm>

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/ui/scroll_bar.h"

QCLASS_IMPL(ScrollContainer)

ScrollContainer::ScrollContainer() : _hbar(new ScrollBar(false)), _vbar(new ScrollBar(true)) {
    set_clip_contents(true);
    set_mouse_filter(MOUSE_FILTER_STOP);
    _hbar->set_name("_h_scroll");
    _vbar->set_name("_v_scroll");
    add_child(_hbar);
    add_child(_vbar);
    for (ScrollBar* bar : {_hbar, _vbar})
        bar->value_changed.connect([this](double) { queue_sort_now(); }, this);
}

// Runs the layout at once. It does not loop back here, because _sort touches the bars through
// set_max and set_page, which adjust the value without emitting `value_changed`.
void ScrollContainer::queue_sort_now() {
    _sort();
}

// The first visible Control that is not one of the bars is the content; later ones are not laid
// out. Returns null when there is none.
Control* ScrollContainer::get_content() const {
    for (Node* n : get_children()) {
        auto* c = dynamic_cast<Control*>(n);
        if (c && c != _hbar && c != _vbar && c->is_visible()) return c;
    }
    return nullptr;
}

Vector2 ScrollContainer::get_minimum_size() const {
    Vector2 m;
    Control* content = get_content();
    if (content) {
        Vector2 cm = content->get_combined_minimum_size();
        // Only a direction that cannot scroll needs the content's whole size.
        if (_h_mode == SCROLL_MODE_DISABLED) m.x = cm.x;
        if (_v_mode == SCROLL_MODE_DISABLED) m.y = cm.y;
    }
    // Room is reserved just for a bar that is shown in every case; one in auto mode may be hidden,
    // so it adds nothing here.
    if (_v_mode == SCROLL_MODE_SHOW_ALWAYS) m.x += _vbar->get_combined_minimum_size().x;
    if (_h_mode == SCROLL_MODE_SHOW_ALWAYS) m.y += _hbar->get_combined_minimum_size().y;
    return m;
}

float ScrollContainer::get_h_scroll() const {
    return static_cast<float>(_hbar->get_value());
}
float ScrollContainer::get_v_scroll() const {
    return static_cast<float>(_vbar->get_value());
}
void ScrollContainer::set_h_scroll(float v) {
    _hbar->set_value(v);
}
void ScrollContainer::set_v_scroll(float v) {
    _vbar->set_value(v);
}

// Uses the sizes stored by the last _sort, so it reflects the layout as of that call.
Vector2 ScrollContainer::get_max_scroll() const {
    return Vector2(std::max(0.0f, _content_size.x - _view.x), std::max(0.0f, _content_size.y - _view.y));
}

void ScrollContainer::_sort() {
    Control* content = get_content();
    Vector2 size = get_size();
    Vector2 cm = content ? content->get_combined_minimum_size() : Vector2();
    auto shows = [](ScrollMode mode, bool needed) {
        return mode == SCROLL_MODE_SHOW_ALWAYS || (mode == SCROLL_MODE_AUTO && needed);
    };
    float vbar_w = _vbar->get_combined_minimum_size().x;
    float hbar_h = _hbar->get_combined_minimum_size().y;
    bool v = shows(_v_mode, cm.y > size.y);
    bool h = shows(_h_mode, cm.x > size.x - (v ? vbar_w : 0));
    // A horizontal bar takes height, which can make a vertical one necessary. With a 100 by 100
    // box, bars 10 thick and content 105 by 95, the first test finds no need for v, h is shown,
    // and 95 > 90 then shows v. No third pass is needed, since v changes here only when h is
    // already shown.
    if (!v) v = shows(_v_mode, cm.y > size.y - (h ? hbar_h : 0));
    _view = Vector2(size.x - (v ? vbar_w : 0), size.y - (h ? hbar_h : 0));
    // The content fills the view where it may, and is at least its minimum.
    _content_size = Vector2(_h_mode == SCROLL_MODE_DISABLED ? _view.x : std::max(cm.x, _view.x),
                            _v_mode == SCROLL_MODE_DISABLED ? _view.y : std::max(cm.y, _view.y));
    _hbar->set_visible(h);
    _vbar->set_visible(v);
    // The maximum goes in before the page because set_page limits the page to the current range.
    // Together they make the bar stop at content size minus view size. Hidden bars are updated
    // too, so scrolling still works in the mode that never shows them.
    _hbar->set_max(_content_size.x);
    _hbar->set_page(_view.x);
    _vbar->set_max(_content_size.y);
    _vbar->set_page(_view.y);
    _hbar->_set_rect(Rect2(0, size.y - hbar_h, _view.x, hbar_h));
    _vbar->_set_rect(Rect2(size.x - vbar_w, 0, vbar_w, _view.y));
    // The scroll is floored before it is negated, so the content lands on whole pixels: 10.7
    // places it at -10.
    if (content) content->_set_rect(Rect2(-Vector2(get_h_scroll(), get_v_scroll()).floor(), _content_size));
    queue_redraw();
}

void ScrollContainer::ensure_control_visible(Control* control) {
    Control* content = get_content();
    if (!control || !content || !content->is_ancestor_of(control)) return;
    // In the content's own coordinates the rectangle can be compared directly with the scroll
    // values, whatever the current scroll is.
    Transform2D to_content =
        content->get_global_transform().affine_inverse() * control->get_global_transform();
    Rect2 r = to_content.xform(Rect2(Vector2(), control->get_size()));
    float v = get_v_scroll(), h = get_h_scroll();
    if (r.position.y < v) v = r.position.y;
    // With scroll 100, view height 200 and a control from 350 to 380, the bottom passes 300, so
    // the scroll becomes 180. A control already in view leaves the scroll as it is.
    if (r.end().y > v + _view.y) v = r.end().y - _view.y;
    if (r.position.x < h) h = r.position.x;
    if (r.end().x > h + _view.x) h = r.end().x - _view.x;
    set_v_scroll(v);
    set_h_scroll(h);
}

void ScrollContainer::_gui_input(const InputEventRef& event) {
    if (const auto* b = event->as<InputEventMouseButton>()) {
        bool wheel_v = b->button_index == MOUSE_BUTTON_WHEEL_UP || b->button_index == MOUSE_BUTTON_WHEEL_DOWN;
        bool wheel_h =
            b->button_index == MOUSE_BUTTON_WHEEL_LEFT || b->button_index == MOUSE_BUTTON_WHEEL_RIGHT;
        if (b->pressed && (wheel_v || wheel_h)) {
            float step = 40.0f * b->factor;
            bool back =
                b->button_index == MOUSE_BUTTON_WHEEL_UP || b->button_index == MOUSE_BUTTON_WHEEL_LEFT;
            // Shift turns the wheel sideways, as lists that scroll both ways expect.
            bool sideways = wheel_h || (b->modifiers & KEY_MASK_SHIFT) || _v_mode == SCROLL_MODE_DISABLED;
            // A sideways turn falls back to vertical scrolling when the horizontal direction is
            // disabled.
            if (sideways && _h_mode != SCROLL_MODE_DISABLED)
                set_h_scroll(get_h_scroll() + (back ? -step : step));
            else if (_v_mode != SCROLL_MODE_DISABLED)
                set_v_scroll(get_v_scroll() + (back ? -step : step));
            accept_event();
            return;
        }
        // Dragging the content itself scrolls on touch screens (their presses arrive as emulated mouse).
        if (b->button_index == MOUSE_BUTTON_LEFT && b->is_emulated()) {
            _dragging = b->pressed;
            _drag_from = b->position;
            _drag_scroll = Vector2(get_h_scroll(), get_v_scroll());
        }
        return;
    }
    if (const auto* m = event->as<InputEventMouseMotion>(); m && _dragging) {
        // The distance is taken from the press, not from the last motion, so no error builds up.
        // Pressing at y = 300 with scroll 100 and moving to 260 gives 140: the content follows the
        // finger.
        Vector2 d = m->position - _drag_from;
        set_h_scroll(_drag_scroll.x - d.x);
        set_v_scroll(_drag_scroll.y - d.y);
        accept_event();
    }
}
