#pragma once

#include "engine/ui/control.h"

// What every button shares: pressing by pointer (fires when released over it) or by the accept action,
// toggling, and the state its look is drawn from.
class BaseButton : public Control {
    QCLASS(BaseButton, Control)
public:
    enum DrawMode { DRAW_NORMAL, DRAW_PRESSED, DRAW_HOVER, DRAW_DISABLED, DRAW_HOVER_PRESSED };

    BaseButton();
    bool is_disabled() const { return _disabled; }
    void set_disabled(bool disabled);
    bool is_toggle_mode() const { return _toggle_mode; }
    void set_toggle_mode(bool toggle) { _toggle_mode = toggle; }
    bool is_pressed() const { return _pressed_state; }
    // Sets the toggled state; emits `toggled` unless `silent`.
    void set_pressed(bool pressed, bool silent = false);
    bool is_hovered() const;
    DrawMode get_draw_mode() const;

    void _gui_input(const InputEventRef& event) override;

    Signal<> pressed;
    Signal<> button_down;
    Signal<> button_up;
    Signal<bool> toggled;

protected:
    // Runs the press: toggles, then the subclass's own reaction, then `pressed` last of all, so a handler
    // may free the button.
    void _activate();
    virtual void _pressed() {}

private:
    bool _disabled = false;
    bool _toggle_mode = false;
    bool _pressed_state = false;
    bool _pressing = false;  // a pointer press began on the button and has not ended
};
