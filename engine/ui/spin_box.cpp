/*
 * Joins a text field and two buttons to one Range value. The buttons and keys add or subtract a
 * step; typed text is read when it is submitted or the field loses focus. A changed value emits
 * `value_changed`, which rewrites the field, so the text follows the value from whichever side it
 * was set.
 */
#include "engine/ui/spin_box.h"

#include <algorithm>
#include <cstdlib>

#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "fmt/format.h"

QCLASS_IMPL(SpinBox)

SpinBox::SpinBox() : _edit(new LineEdit()), _up(new Button("+")), _down(new Button("-")) {
    set_mouse_filter(MOUSE_FILTER_PASS);
    add_child(_edit);
    add_child(_up);
    add_child(_down);
    _up->set_focus_mode(FOCUS_NONE);
    _down->set_focus_mode(FOCUS_NONE);
    // A step of zero would leave the buttons without effect, so they move by 1 instead.
    _up->pressed.connect([this] { set_value(get_value() + (get_step() > 0 ? get_step() : 1)); }, this);
    _down->pressed.connect([this] { set_value(get_value() - (get_step() > 0 ? get_step() : 1)); }, this);
    _edit->text_submitted.connect([this](const String&) { apply(); }, this);
    _edit->focus_exited.connect([this] { apply(); }, this);
    value_changed.connect([this](double) { _show_value(); }, this);
    _show_value();
}

// Whole values print through an integer when the step is 0 or at least 1; a fractional step such
// as 0.5 uses the floating-point form.
void SpinBox::_show_value() {
    double v = get_value();
    String number = (get_step() >= 1 || get_step() == 0) && v == static_cast<double>(static_cast<int64_t>(v))
                        ? fmt::format("{}", static_cast<int64_t>(v))
                        : fmt::format("{}", v);
    _edit->set_text(prefix + number + suffix);
}

void SpinBox::apply() {
    String text = _edit->get_text();
    if (!prefix.empty() && text.rfind(prefix, 0) == 0) text = text.substr(prefix.size());
    // The size test comes first because the subtraction is unsigned and would wrap on text shorter
    // than the suffix.
    if (!suffix.empty() && text.size() >= suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text = text.substr(0, text.size() - suffix.size());
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The number must use up all the remaining text: "12" is accepted, while "12abc" and an empty
    // field are refused. A parsed infinity or NaN leaves the value alone, as Range ignores it.
    if (end != text.c_str() && end && *end == '\0') set_value(v);
    // Needed even after set_value, which emits nothing if the value stays the same: typing 500
    // when the value is already at a maximum of 100 must still put 100 back.
    _show_value();
}

void SpinBox::set_editable(bool editable) {
    _editable = editable;
    _edit->set_editable(editable);
    _up->set_disabled(!editable);
    _down->set_disabled(!editable);
}

Vector2 SpinBox::get_minimum_size() const {
    Vector2 e = _edit->get_combined_minimum_size();
    Vector2 b = _up->get_combined_minimum_size();
    // The buttons are stacked, so the height must hold two of them.
    return Vector2(e.x + b.x, std::max(e.y, b.y * 2));
}

void SpinBox::_layout_children() {
    float bw = _up->get_combined_minimum_size().x;
    Vector2 size = get_size();
    _edit->_set_rect(Rect2(0, 0, size.x - bw, size.y));
    _up->_set_rect(Rect2(size.x - bw, 0, bw, size.y / 2));
    _down->_set_rect(Rect2(size.x - bw, size.y / 2, bw, size.y / 2));
}

void SpinBox::_gui_input(const InputEventRef& event) {
    if (!_editable || !event->is_pressed()) return;
    if (event->is_action_pressed("ui_up", true)) {
        accept_event();
        set_value(get_value() + (get_step() > 0 ? get_step() : 1));
    } else if (event->is_action_pressed("ui_down", true)) {
        accept_event();
        set_value(get_value() - (get_step() > 0 ? get_step() : 1));
    }
}
