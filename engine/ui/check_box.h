#pragma once

#include "engine/ui/button.h"

// A toggle drawn as a box (or, for CheckButton, a switch) before its text.
class CheckBox : public Button {
    QCLASS(CheckBox, Button)
public:
    CheckBox();
    explicit CheckBox(const String& text) : CheckBox() { set_text(text); }
    Vector2 get_minimum_size() const override;
    void _draw() override;

protected:
    virtual void _draw_indicator(Rect2 rect);
    float _indicator_width() const;
};

class CheckButton : public CheckBox {
    QCLASS(CheckButton, CheckBox)
public:
    CheckButton() = default;
    explicit CheckButton(const String& text) { set_text(text); }

protected:
    void _draw_indicator(Rect2 rect) override;
};
