/*
 * Turns pointer and key events into button signals. A left press sets _pressing; its release emits
 * button_up and then calls _activate() if it falls on the button, while the accept action and the
 * space key activate at once. The draw mode is worked out on request from the flags and the hover
 * state.
 */
#include "engine/ui/base_button.h"

#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/ui/gui.h"

QCLASS_IMPL(BaseButton)

BaseButton::BaseButton() {
    set_focus_mode(FOCUS_ALL);
}

void BaseButton::set_disabled(bool disabled) {
    if (_disabled == disabled) return;
    _disabled = disabled;
    // Drops a press in progress, so its release will not activate the button.
    _pressing = false;
    queue_redraw();
}

void BaseButton::set_pressed(bool pressed_now, bool silent) {
    if (!_toggle_mode || _pressed_state == pressed_now) return;
    _pressed_state = pressed_now;
    queue_redraw();
    if (!silent) toggled.emit(_pressed_state);
}

bool BaseButton::is_hovered() const {
    Gui* gui = Gui::find(get_tree());
    return gui && gui->get_hovered() == this;
}

BaseButton::DrawMode BaseButton::get_draw_mode() const {
    if (_disabled) return DRAW_DISABLED;
    // A held press looks down only while the pointer is over the button, as a release elsewhere
    // does not activate it; a toggled-on button stays down regardless.
    bool down = _pressing ? is_hovered() : _pressed_state;
    if (_toggle_mode && _pressed_state) down = true;
    if (down) return is_hovered() ? DRAW_HOVER_PRESSED : DRAW_PRESSED;
    return is_hovered() ? DRAW_HOVER : DRAW_NORMAL;
}

void BaseButton::_activate() {
    // Handlers of `toggled` and _pressed() may free the button, so it is tested before going on.
    ObjectRef<BaseButton> self(this);
    if (_toggle_mode) {
        _pressed_state = !_pressed_state;
        queue_redraw();
        toggled.emit(_pressed_state);
        if (!self) return;
    }
    _pressed();
    if (!self) return;
    pressed.emit();  // last: the handler may free the button
}

void BaseButton::_gui_input(const InputEventRef& event) {
    if (_disabled) return;
    if (const auto* b = event->as<InputEventMouseButton>()) {
        if (b->button_index != MOUSE_BUTTON_LEFT) return;
        accept_event();
        if (b->pressed) {
            _pressing = true;
            queue_redraw();
            button_down.emit();
            return;
        }
        if (!_pressing) return;
        _pressing = false;
        queue_redraw();
        ObjectRef<BaseButton> self(this);
        button_up.emit();
        if (self && has_point(b->position)) self->_activate();
        return;
    }
    const auto* key = event->as<InputEventKey>();
    bool space = key && key->keycode == KEY_SPACE;
    // Echoes are skipped, so holding the key activates once.
    if ((space || event->is_action("ui_accept")) && event->is_pressed() && !event->is_echo()) {
        accept_event();
        _activate();
    }
}
