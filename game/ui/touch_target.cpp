/*
 * Keeps one finger's index as the owner and passes only that finger's moves and release on to the
 * subclass hooks, asking for a redraw each time.
 */
#include "game/ui/touch_target.h"

#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"

QCLASS_IMPL(TouchTarget)

TouchTarget::TouchTarget() {
    set_mouse_filter(MOUSE_FILTER_STOP);
}

void TouchTarget::land(int64_t index, Vector2 point) {
    // A negative index is refused because -1 marks a free control.
    if (_index >= 0 || index < 0) return;
    _index = index;
    _taken(point);
    queue_redraw();
}

bool TouchTarget::lift(int64_t index) {
    if (_index < 0 || index != _index) return false;
    cancel();
    return true;
}

bool TouchTarget::move(int64_t index, Vector2 point) {
    if (_index < 0 || index != _index) return false;
    _dragged(point);
    queue_redraw();
    return true;
}

void TouchTarget::cancel() {
    if (_index < 0) return;
    // Cleared before the hook, so is_owned() already answers false inside _let_go() and a nested
    // cancel() returns at once.
    _index = -1;
    _let_go();
    queue_redraw();
}

void TouchTarget::_gui_input(const InputEventRef& event) {
    if (event->as<InputEventMouseButton>() || event->as<InputEventMouseMotion>()) accept_event();
}
