#pragma once

#include "engine/ui/range.h"

class LineEdit;
class Button;

// A number typed into a field or stepped by its two arrow buttons (and the up and down keys).
class SpinBox : public Range {
    QCLASS(SpinBox, Range)
public:
    SpinBox();
    String prefix;
    String suffix;
    LineEdit* get_line_edit() const { return _edit; }
    // Reads the typed text as the value; text that is no number restores the shown value.
    void apply();
    // A box that is not editable shows its value but takes no typing, arrows or keys.
    bool is_editable() const { return _editable; }
    void set_editable(bool editable);
    Vector2 get_minimum_size() const override;
    void _gui_input(const InputEventRef& event) override;

protected:
    void _layout_children() override;

private:
    void _show_value();
    LineEdit* _edit;
    Button* _up;
    Button* _down;
    bool _editable = true;
};
