#pragma once

#include "engine/ui/control.h"

// One line of editable text: typing, a caret, a selection, the clipboard, a length limit, a hidden mode
// for secrets, and a placeholder while empty.
class LineEdit : public Control {
    QCLASS(LineEdit, Control)
public:
    LineEdit();

    const String& get_text() const { return _text; }
    // Replaces the text (cut to the length limit) without emitting `text_changed`.
    void set_text(const String& text);
    String placeholder_text;
    // 0 is no limit; counted in characters, not bytes.
    int get_max_length() const { return _max_length; }
    void set_max_length(int length);
    bool is_editable() const { return _editable; }
    void set_editable(bool editable);
    bool secret = false;
    String secret_character = "*";
    HorizontalAlignment alignment = HORIZONTAL_ALIGNMENT_LEFT;
    // Leave the field (release the focus) when the text is submitted.
    bool release_focus_on_submit = false;

    // Positions count characters.
    int get_caret_column() const { return _caret; }
    void set_caret_column(int column);
    void select(int from = 0, int to = -1);
    void select_all() { select(0, -1); }
    void deselect();
    bool has_selection() const { return _sel_from != _sel_to; }
    String get_selected_text() const;
    // Types text at the caret as the user would, over the selection; emits `text_changed`.
    void insert_text_at_caret(const String& text);
    void delete_selection();
    void copy();
    void cut();
    void paste();
    int length() const;

    Vector2 get_minimum_size() const override;
    void _gui_input(const InputEventRef& event) override;
    void _draw() override;

    Signal<String> text_changed;
    Signal<String> text_submitted;

    static void _bind(ClassInfo& info);

private:
    size_t _byte_at(int column) const;
    void _erase(int from, int to);
    String _shown() const;
    void _changed();

    String _text;
    int _max_length = 0;
    bool _editable = true;
    int _caret = 0;
    int _sel_from = 0, _sel_to = 0;
};
