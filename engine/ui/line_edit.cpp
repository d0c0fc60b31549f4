/*
 * Edits one line of UTF-8 text by keyboard, mouse and clipboard. The caret and the selection count
 * characters while the string is stored in bytes, so _byte_at translates a column before the
 * string is cut. Edits made in _gui_input change the text through insert_text_at_caret,
 * delete_selection or _erase, and _changed then redraws and emits text_changed. Clicks and drawing
 * both measure what _shown returns, so they agree on where a column lies in the secret mode too.
 */
#include "engine/ui/line_edit.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/render/clipboard.h"

QCLASS_IMPL(LineEdit)

void LineEdit::_bind(ClassInfo& info) {
    info.property("text", &LineEdit::get_text, &LineEdit::set_text);
}

namespace {

// Counts the bytes that start a character, which are all but the UTF-8 continuation bytes
// (10xxxxxx).
int count_chars(const String& s) {
    int n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The code point as UTF-8.
String utf8(uint32_t cp) {
    // The first byte carries the length and the top bits, each later one six more bits: 0xE9
    // becomes 0xC3 0xA9. A value of 0x110000 or more gives an empty string.
    String out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// Drops control characters and line breaks: the field holds one line of printable text.
String printable(const String& s) {
    String out;
    // The bytes are read as unsigned: where char is signed, those of multi-byte characters would
    // be negative, fail the first test and be dropped.
    for (unsigned char c : s)
        if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
    return out;
}

}  // namespace

LineEdit::LineEdit() {
    set_focus_mode(FOCUS_ALL);
    set_default_cursor_shape(CURSOR_IBEAM);
}

int LineEdit::length() const {
    return count_chars(_text);
}

// The byte where a character starts: in "aéb" columns 0, 1, 2 and 3 are bytes 0, 1, 3 and 4. A
// column at or past the end gives the size, so it can serve as the end of a range.
size_t LineEdit::_byte_at(int column) const {
    int n = 0;
    for (size_t i = 0; i < _text.size(); ++i) {
        if ((static_cast<unsigned char>(_text[i]) & 0xC0) != 0x80) {
            if (n == column) return i;
            ++n;
        }
    }
    return _text.size();
}

void LineEdit::set_text(const String& text) {
    _text = printable(text);
    // Comes after the filter, so dropped characters don't count towards the limit, and cuts at the
    // start of a character.
    if (_max_length > 0 && length() > _max_length) _text = _text.substr(0, _byte_at(_max_length));
    // The caret stays where it was if the new text is long enough: from column 8, a text of 3
    // characters moves it to 3.
    _caret = std::min(_caret, length());
    deselect();
    queue_redraw();
}

void LineEdit::set_max_length(int max) {
    // A negative limit becomes 0, meaning none. Setting the text again applies the new limit to
    // what is already there.
    _max_length = std::max(0, max);
    set_text(_text);
}

void LineEdit::set_editable(bool editable) {
    _editable = editable;
    queue_redraw();
}

void LineEdit::set_caret_column(int column) {
    _caret = std::clamp(column, 0, length());
    queue_redraw();
}

// The ends may come in either order and a negative `to` means the end of the text: select(3, 1)
// covers columns 1 to 3. _sel_from <= _sel_to holds afterwards, which _erase and get_selected_text
// need. Equal ends select nothing.
void LineEdit::select(int from, int to) {
    if (to < 0) to = length();
    _sel_from = std::clamp(std::min(from, to), 0, length());
    _sel_to = std::clamp(std::max(from, to), 0, length());
    queue_redraw();
}

// Asks for no redraw itself; set_text, the caret moves and the edits in this class do so after
// calling it.
void LineEdit::deselect() {
    _sel_from = _sel_to = 0;
}

String LineEdit::get_selected_text() const {
    if (!has_selection()) return String();
    size_t a = _byte_at(_sel_from), b = _byte_at(_sel_to);
    return _text.substr(a, b - a);
}

// Needs from <= to, or the byte count would wrap around. The caret ends where the removed text
// began; the selection is left for the caller to clear.
void LineEdit::_erase(int from, int to) {
    size_t a = _byte_at(from), b = _byte_at(to);
    _text.erase(a, b - a);
    _caret = from;
}

void LineEdit::_changed() {
    queue_redraw();
    text_changed.emit(_text);
}

// Doesn't emit: the callers here follow it with _changed, so that replacing a selection is
// reported once, with the final text.
void LineEdit::delete_selection() {
    if (!has_selection()) return;
    _erase(_sel_from, _sel_to);
    deselect();
}

void LineEdit::insert_text_at_caret(const String& raw) {
    if (!_editable) return;
    String text = printable(raw);
    bool had_selection = has_selection();
    // Goes before the room is counted, so that the selected characters make place for the new
    // ones, and leaves the caret where the selection began.
    delete_selection();
    if (_max_length > 0) {
        int room = _max_length - length();
        if (room <= 0) {
            if (had_selection) _changed();
            return;
        }
        size_t cut = text.size();
        int n = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
            // With a limit of 5 and "abcd" in the field, room is 1: inserting "xyz" stops at the
            // second character and keeps "x".
            if (n++ == room) {
                cut = i;
                break;
            }
        }
        text = text.substr(0, cut);
    }
    // Empty text over a selection is still a change, since the selection has been removed.
    if (text.empty() && !had_selection) return;
    _text.insert(_byte_at(_caret), text);
    _caret += count_chars(text);
    _changed();
}

void LineEdit::copy() {
    if (has_selection() && !secret) Clipboard::set_text(get_selected_text());
}

void LineEdit::cut() {
    // Tests secret as well as copy does: otherwise the text would be deleted without having
    // reached the clipboard.
    if (!has_selection() || !_editable || secret) return;
    copy();
    delete_selection();
    _changed();
}

void LineEdit::paste() {
    insert_text_at_caret(Clipboard::get_text());
}

// One mask for each character, not each byte, keeps columns aligned with _text, provided that
// secret_character is a single character.
String LineEdit::_shown() const {
    if (!secret) return _text;
    String out;
    for (int i = 0; i < length(); ++i) out += secret_character;
    return out;
}

// Independent of the text, so typing never makes the field ask for more room. Without a font the
// height falls back to 16.
Vector2 LineEdit::get_minimum_size() const {
    auto font = get_theme_font("font");
    float h = font ? font->get_height(get_theme_font_size("font_size")) : 16.0f;
    return (Vector2(40, h) + get_theme_stylebox("normal")->get_minimum_size()).round();
}

void LineEdit::_gui_input(const InputEventRef& event) {
    if (const auto* b = event->as<InputEventMouseButton>()) {
        if (b->button_index == MOUSE_BUTTON_LEFT && b->pressed) {
            accept_event();
            auto font = get_theme_font("font");
            int fs = get_theme_font_size("font_size");
            // The left margin is all there is to subtract, as _draw always starts the text at the
            // left of the content; alignment affects the placeholder alone.
            float x = b->position.x - get_theme_stylebox("normal")->get_margin(SIDE_LEFT);
            int col = 0;
            String shown = _shown();
            size_t byte = 0;
            // The caret goes to the gap between characters nearest the click.
            while (col < length() && font) {
                size_t next = byte + 1;
                while (next < shown.size() && (static_cast<unsigned char>(shown[next]) & 0xC0) == 0x80)
                    ++next;
                float left = font->get_string_size(shown.substr(0, byte), fs).x;
                float right = font->get_string_size(shown.substr(0, next), fs).x;
                // Compares with the middle of the character: for one spanning 10 to 18, a click at
                // 13 puts the caret before it and one at 15 after it.
                if (x < (left + right) / 2) break;
                byte = next;
                ++col;
            }
            deselect();
            set_caret_column(col);
        }
        return;
    }
    const auto* key = event->as<InputEventKey>();
    if (!key || !key->pressed) return;
    bool ctrl = (key->modifiers & KEY_MASK_CTRL) != 0;
    switch (key->keycode) {
        case KEY_ENTER:
        case KEY_KP_ENTER:
            accept_event();
            text_submitted.emit(_text);
            if (release_focus_on_submit) release_focus();
            return;
        case KEY_ESCAPE:
            accept_event();
            release_focus();
            return;
        case KEY_BACKSPACE:
            // Accepted before the editable test, so a read-only field uses up the key too.
            accept_event();
            if (!_editable) return;
            if (has_selection()) {
                delete_selection();
                _changed();
            } else if (_caret > 0) {
                _erase(_caret - 1, _caret);
                _changed();
            }
            return;
        case KEY_DELETE:
            accept_event();
            if (!_editable) return;
            if (has_selection()) {
                delete_selection();
                _changed();
            } else if (_caret < length()) {
                _erase(_caret, _caret + 1);
                _changed();
            }
            return;
        case KEY_LEFT:
            accept_event();
            deselect();
            // May pass -1 here or length() + 1 for the right key; set_caret_column clamps both.
            set_caret_column(_caret - 1);
            return;
        case KEY_RIGHT:
            accept_event();
            deselect();
            set_caret_column(_caret + 1);
            return;
        case KEY_HOME:
            accept_event();
            deselect();
            set_caret_column(0);
            return;
        case KEY_END:
            accept_event();
            deselect();
            set_caret_column(length());
            return;
        default:
            break;
    }
    // Every Ctrl combination ends in this block, so an unlisted one neither types a character nor
    // is accepted.
    if (ctrl) {
        switch (key->keycode) {
            case KEY_A:
                accept_event();
                select_all();
                return;
            case KEY_C:
                accept_event();
                copy();
                return;
            case KEY_X:
                accept_event();
                cut();
                return;
            case KEY_V:
                accept_event();
                paste();
                return;
            default:
                return;
        }
    }
    // Keys without a printable character are left unaccepted.
    if (key->unicode >= 0x20 && key->unicode != 0x7F) {
        accept_event();
        insert_text_at_caret(utf8(key->unicode));
    }
}

void LineEdit::_draw() {
    Rect2 box(Vector2(), get_size());
    std::shared_ptr<StyleBox> style = get_theme_stylebox("normal");
    style->draw(*this, box);
    if (has_focus()) get_theme_stylebox("focus")->draw(*this, box);
    Rect2 content = style->content_rect(box);
    auto font = get_theme_font("font");
    if (!font) return;
    int fs = get_theme_font_size("font_size");
    // Centres the line in the content: with a height of 30, a font 20 high and an ascent of 15,
    // the baseline is 5 + 15 = 20 below the top.
    float baseline =
        content.position.y + std::floor((content.size.y - font->get_height(fs)) / 2) + font->get_ascent(fs);
    String shown = _shown();
    // The x of a column, found by measuring the shown text before it; a column past the end gives
    // the end of the text.
    auto x_of = [&](int column) {
        size_t byte = 0;
        for (int n = 0; byte < shown.size() && n < column; ++n) {
            ++byte;
            while (byte < shown.size() && (static_cast<unsigned char>(shown[byte]) & 0xC0) == 0x80) ++byte;
        }
        return content.position.x + font->get_string_size(shown.substr(0, byte), fs).x;
    };
    // Comes before the text, which would otherwise be covered by it.
    if (has_selection())
        draw_rect(Rect2(x_of(_sel_from), content.position.y, x_of(_sel_to) - x_of(_sel_from), content.size.y),
                  get_theme_color("selection_color"));
    if (_text.empty() && !placeholder_text.empty()) {
        draw_string(font, Vector2(content.position.x, baseline), placeholder_text, alignment, content.size.x,
                    fs, get_theme_color("font_placeholder_color"));
    } else {
        draw_string(font, Vector2(content.position.x, baseline), shown, HORIZONTAL_ALIGNMENT_LEFT, -1.0f, fs,
                    _editable ? get_theme_color("font_color") : get_theme_color("font_disabled_color"));
    }
    if (has_focus() && _editable) {
        float x = x_of(_caret);
        draw_rect(Rect2(x, content.position.y, 1, content.size.y), get_theme_color("caret_color"));
    }
}
