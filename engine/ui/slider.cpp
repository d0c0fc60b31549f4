/*
 * Maps a pointer position on a track to a ratio, and a ratio back to the place where the grabber
 * is drawn. Presses and motion set the value through the ratio, while the wheel and the direction
 * actions add or subtract a step. A drag lasts from a left press to its release, with a signal at
 * each end. The vertical form has its low end at the bottom, in input, keys and drawing alike.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"

QCLASS_IMPL(Slider)
QCLASS_IMPL(HSlider)
QCLASS_IMPL(VSlider)

Slider::Slider(bool vertical) : _vertical(vertical) {
    set_focus_mode(FOCUS_ALL);
}

Vector2 Slider::get_minimum_size() const {
    float g = static_cast<float>(get_theme_constant("grabber_size", "Slider"));
    if (g <= 0) g = 14;
    // Twice the grabber along the track leaves one grabber length of travel.
    return _vertical ? Vector2(g, g * 2) : Vector2(g * 2, g);
}

// The grabber's centre travels between half a grabber from each end, so that margin is taken off
// first. With a grabber of 14 and a width of 114, x = 57 gives (57 - 7) / 100 = 0.5. A track with
// no travel gives 0 instead of dividing by zero.
double Slider::_ratio_at(Vector2 local) const {
    float g = static_cast<float>(get_theme_constant("grabber_size", "Slider"));
    float length = (_vertical ? get_size().y : get_size().x) - g;
    if (length <= 0) return 0.0;
    double along = (_vertical ? get_size().y - local.y : local.x) - g / 2;
    return std::clamp(along / length, 0.0, 1.0);
}

void Slider::_nudge(int direction) {
    // Without a step the move is a sixteenth of the range, 6.25 for 0 to 100, since adding a zero
    // step would do nothing.
    double step = get_step() > 0 ? get_step() : (get_max() - get_min()) / 16.0;
    set_value(get_value() + step * direction);
}

void Slider::_gui_input(const InputEventRef& event) {
    if (!editable) return;
    if (const auto* b = event->as<InputEventMouseButton>()) {
        if (b->button_index == MOUSE_BUTTON_LEFT) {
            accept_event();
            if (b->pressed) {
                _dragging = true;
                // The value is stored before the press moves it, so a single click that makes the
                // grabber jump also counts as a change in `drag_ended`.
                _drag_start_value = get_value();
                drag_started.emit();
                set_as_ratio(_ratio_at(b->position));
            } else if (_dragging) {
                _dragging = false;
                drag_ended.emit(get_value() != _drag_start_value);
            }
        } else if (scrollable && b->pressed &&
                   (b->button_index == MOUSE_BUTTON_WHEEL_UP || b->button_index == MOUSE_BUTTON_WHEEL_DOWN)) {
            accept_event();
            _nudge(b->button_index == MOUSE_BUTTON_WHEEL_UP ? 1 : -1);
        }
        return;
    }
    if (const auto* m = event->as<InputEventMouseMotion>()) {
        if (_dragging) {
            accept_event();
            set_as_ratio(_ratio_at(m->position));
        }
        return;
    }
    if (!event->is_pressed()) return;
    const char* less = _vertical ? "ui_down" : "ui_left";
    const char* more = _vertical ? "ui_up" : "ui_right";
    if (event->is_action_pressed(less, true)) {
        accept_event();
        _nudge(-1);
    } else if (event->is_action_pressed(more, true)) {
        accept_event();
        _nudge(1);
    }
}

void Slider::_draw() {
    float g = static_cast<float>(get_theme_constant("grabber_size", "Slider"));
    if (g <= 0) g = 14;
    Vector2 size = get_size();
    float ratio = static_cast<float>(get_as_ratio());
    if (_vertical) {
        Rect2 track(std::floor((size.x - 6) / 2), 0, 6, size.y);
        get_theme_stylebox("slider", "Slider")->draw(*this, track);
        // The y axis points down, so the ratio is reversed. At height 114, grabber 14 and ratio
        // 0.25, y is 75, the centre is at 82 and the filled part covers the 32 below it.
        float y = (size.y - g) * (1 - ratio);
        get_theme_stylebox("grabber_area", "Slider")
            ->draw(*this, Rect2(track.position.x, y + g / 2, 6, size.y - y - g / 2));
        draw_circle(Vector2(size.x / 2, y + g / 2), g / 2, get_theme_color("font_color", "Label"));
    } else {
        Rect2 track(0, std::floor((size.y - 6) / 2), size.x, 6);
        get_theme_stylebox("slider", "Slider")->draw(*this, track);
        float x = (size.x - g) * ratio;
        get_theme_stylebox("grabber_area", "Slider")->draw(*this, Rect2(0, track.position.y, x + g / 2, 6));
        draw_circle(Vector2(x + g / 2, size.y / 2), g / 2, get_theme_color("font_color", "Label"));
    }
    if (has_focus()) get_theme_stylebox("focus", "Button")->draw(*this, Rect2(Vector2(), size));
}
