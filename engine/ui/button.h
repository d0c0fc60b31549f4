#pragma once

#include <memory>

#include "engine/render/texture2d.h"
#include "engine/ui/base_button.h"

// A button with a text and an optional icon, drawn with the style box and font colour of its state.
class Button : public BaseButton {
    QCLASS(Button, BaseButton)
public:
    Button() = default;
    explicit Button(const String& text) : _text(text) {}

    const String& get_text() const { return _text; }
    void set_text(const String& text);
    std::shared_ptr<Texture2D> get_icon() const { return _icon; }
    void set_icon(std::shared_ptr<Texture2D> icon);
    bool is_flat() const { return _flat; }
    void set_flat(bool flat) {
        _flat = flat;
        queue_redraw();
    }
    HorizontalAlignment alignment = HORIZONTAL_ALIGNMENT_CENTER;
    // Shrink the icon to the button's height instead of drawing it at its own size.
    bool is_expand_icon() const { return _expand_icon; }
    void set_expand_icon(bool expand) {
        _expand_icon = expand;
        update_minimum_size();
    }

    Vector2 get_minimum_size() const override;
    void _draw() override;

    static void _bind(ClassInfo& info);

protected:
    // The style box name of the current state: "normal", "hover", "pressed" or "disabled".
    StringName _state_style() const;
    Color _state_font_color() const;

private:
    String _text;
    std::shared_ptr<Texture2D> _icon;
    bool _flat = false;
    bool _expand_icon = false;
};
