/*
 * Turns pointer positions along a track into a Range value and draws the grabber at the matching
 * place. The grabber rectangle is worked out afresh from the range, page and ratio for both
 * drawing and input, so the two agree. A left press starts a drag and stores where the grabber was
 * held; motion then uses that offset until the release.
 */
#include "engine/ui/scroll_bar.h"

#include <algorithm>

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"

QCLASS_IMPL(ScrollBar)

ScrollBar::ScrollBar(bool vertical) : _vertical(vertical) {
    set_step(0.0);
}

Vector2 ScrollBar::get_minimum_size() const {
    return _vertical ? Vector2(10, 20) : Vector2(20, 10);
}

// A track of 200 with range 0 to 1000 and page 250 gives a grabber of 50; value 375 is half of the
// 750 it can travel, so the grabber sits at 75. The length is at least 16 but no longer than the
// track, and an empty range fills the track.
Rect2 ScrollBar::get_grabber_rect() const {
    float length = _vertical ? get_size().y : get_size().x;
    double span = get_max() - get_min();
    float grab = span > 0 ? std::max(16.0f, static_cast<float>(length * get_page() / span)) : length;
    grab = std::min(grab, length);
    float at = static_cast<float>((length - grab) * get_as_ratio());
    return _vertical ? Rect2(0, at, get_size().x, grab) : Rect2(at, 0, grab, get_size().y);
}

void ScrollBar::_gui_input(const InputEventRef& event) {
    float length = _vertical ? get_size().y : get_size().x;
    Rect2 grab = get_grabber_rect();
    float grab_len = _vertical ? grab.size.y : grab.size.x;
    auto along = [&](Vector2 p) { return _vertical ? p.y : p.x; };
    if (const auto* b = event->as<InputEventMouseButton>()) {
        if (b->pressed &&
            (b->button_index == MOUSE_BUTTON_WHEEL_UP || b->button_index == MOUSE_BUTTON_WHEEL_DOWN)) {
            accept_event();
            set_value(get_value() + (b->button_index == MOUSE_BUTTON_WHEEL_UP ? -wheel_step : wheel_step));
            return;
        }
        if (b->button_index != MOUSE_BUTTON_LEFT) return;
        accept_event();
        _dragging = b->pressed;
        if (b->pressed) {
            float p = along(b->position);
            float start = _vertical ? grab.position.y : grab.position.x;
            // A press on the grabber keeps the held point under the pointer, so nothing jumps; a
            // press elsewhere centres the grabber on the pointer.
            _drag_offset = (p >= start && p <= start + grab_len) ? p - start : grab_len / 2;
            // This inverts the placement in get_grabber_rect; the test avoids dividing by zero
            // when the grabber fills the track.
            if (length > grab_len) set_as_ratio((p - _drag_offset) / (length - grab_len));
        }
        return;
    }
    if (const auto* m = event->as<InputEventMouseMotion>(); m && _dragging) {
        accept_event();
        if (length > grab_len) set_as_ratio((along(m->position) - _drag_offset) / (length - grab_len));
    }
}

void ScrollBar::_draw() {
    get_theme_stylebox("scroll", "ScrollBar")->draw(*this, Rect2(Vector2(), get_size()));
    get_theme_stylebox("grabber", "ScrollBar")->draw(*this, get_grabber_rect());
}
