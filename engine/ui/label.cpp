/*
 * Turns a string into placed, styled lines and tells the layout how much room they need. Drawing
 * takes the text through _shown_text for upper case, wrap_text for line breaks and get_lines for
 * the ellipsis, and _draw then places the result. The minimum size takes the first two steps
 * without the trimming, and is kept until a signal, the theme revision or the wrap width makes it
 * stale. Setters that can change the size call update_minimum_size; the alignment setters ask for
 * a redraw alone.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cctype>
#include <cmath>

QCLASS_IMPL(Label)

namespace {

// Asked many times a frame for every label on screen: made once.
const StringName FONT("font");
const StringName FONT_COLOR("font_color");
const StringName FONT_OUTLINE_COLOR("font_outline_color");
const StringName FONT_SHADOW_COLOR("font_shadow_color");
const StringName FONT_SIZE("font_size");
const StringName LINE_SPACING("line_spacing");
const StringName OUTLINE_SIZE("outline_size");
const StringName SHADOW_OFFSET_X("shadow_offset_x");
const StringName SHADOW_OFFSET_Y("shadow_offset_y");

}  // namespace

void Label::_bind(ClassInfo& info) {
    info.property("text", &Label::get_text, &Label::set_text);
}

Label::Label() {
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    // Its text, flags, own overrides and kind all pass through update_minimum_size; the themes above it
    // change with its place in the tree, or count in the themes' revision.
    minimum_size_changed.connect([this] { _min_known = false; }, this);
    tree_entered.connect([this] { _min_known = false; }, this);
}
// Sets the text directly: _min_known is still false, so the first question about the size measures
// it.
Label::Label(const String& text) : Label() {
    _text = text;
}

void Label::set_text(const String& text) {
    if (text == _text) return;
    _text = text;
    update_minimum_size();
}
void Label::set_horizontal_alignment(HorizontalAlignment a) {
    _h_align = a;
    queue_redraw();
}
void Label::set_vertical_alignment(VerticalAlignment a) {
    _v_align = a;
    queue_redraw();
}
void Label::set_autowrap_mode(AutowrapMode mode) {
    _autowrap = mode;
    update_minimum_size();
}
void Label::set_clip_text(bool clip) {
    _clip_text = clip;
    update_minimum_size();
}
// Trimming implies clipping: a clipped label reports a minimum width of 0, so a container may make
// it narrower than its text, which is when the dots appear.
void Label::set_text_overrun_behavior(OverrunBehavior b) {
    _overrun = b;
    if (b != OVERRUN_NO_TRIMMING) _clip_text = true;
    update_minimum_size();
}
void Label::set_uppercase(bool upper) {
    _uppercase = upper;
    update_minimum_size();
}

void Label::_resized() {
    // A wrapped label's height follows its width.
    if (_autowrap != AUTOWRAP_OFF) update_minimum_size();
}

// Changes a copy, so get_text still returns the text as it was set. Bytes from 128 up are parts of
// multi-byte UTF-8 characters and stay as they are: "né" becomes "Né".
String Label::_shown_text() const {
    if (!_uppercase) return _text;
    String out = _text;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 128)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

namespace {

// The text's lines at a width, word-wrapped when `wrap`, in a font already looked up: the minimum size
// asks for the font once for everything it measures.
std::vector<String> wrap_text(const String& text, bool wrap, float width, const std::shared_ptr<Font>& font,
                              int size) {
    std::vector<String> out;
    // Without a font everything measures 0, so text breaks at its newlines alone.
    auto measure = [&](const String& s) { return font ? font->get_string_size(s, size).x : 0.0f; };
    size_t start = 0;
    // One pass for each paragraph. Empty text still gives one empty line, and "a\n" gives "a" and
    // an empty line, so the result always has at least one.
    while (true) {
        size_t nl = text.find('\n', start);
        String para = text.substr(start, nl == String::npos ? String::npos : nl - start);
        // A label that has no width yet is left unwrapped; wrapping to 0 would put every word on
        // its own line.
        if (!wrap || width <= 0) {
            out.push_back(para);
        } else {
            String line;
            size_t i = 0;
            while (i <= para.size()) {
                size_t sp = para.find(' ', i);
                String word = para.substr(i, sp == String::npos ? String::npos : sp - i);
                String candidate = line.empty() ? word : line + " " + word;
                // Fills greedily: at width 50, with words 20 wide and spaces 5, "aa bb cc" becomes
                // "aa bb" (45) and "cc", since all three need 70. A word wider than the line is
                // not split: an empty line takes it whatever its width.
                if (!line.empty() && measure(candidate) > width) {
                    out.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (sp == String::npos) break;
                i = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == String::npos) break;
        start = nl + 1;
    }
    return out;
}

// Without a font the font size stands in for the height, so the rows still take up room.
float line_height(const std::shared_ptr<Font>& font, int size) {
    return font ? font->get_height(size) : static_cast<float>(size);
}

}  // namespace

std::vector<String> Label::_wrap(float width) const {
    return wrap_text(_shown_text(), _autowrap != AUTOWRAP_OFF, width, get_theme_font(FONT),
                     get_theme_font_size(FONT_SIZE));
}

float Label::get_line_height() const {
    return line_height(get_theme_font(FONT), get_theme_font_size(FONT_SIZE));
}

std::vector<String> Label::get_lines() const {
    std::vector<String> lines = _wrap(get_size().x);
    if (_overrun == OVERRUN_TRIM_ELLIPSIS) {
        auto font = get_theme_font(FONT);
        int size = get_theme_font_size(FONT_SIZE);
        if (font) {
            for (String& line : lines) {
                if (font->get_string_size(line, size).x <= get_size().x) continue;
                // Cut whole characters, never a byte inside one, until the text and its dots fit.
                size_t cut = line.size();
                while (cut > 0) {
                    // Steps back over continuation bytes (10xxxxxx) to the first byte of a
                    // character: "aé" is three bytes, so cut goes from 3 past 2 to 1, leaving "a"
                    // and the dots.
                    do {
                        --cut;
                    } while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80);
                    String with_dots = line.substr(0, cut) + "\u2026";
                    // At cut 0 the dots are taken even if they are too wide, as nothing is left to
                    // remove.
                    if (font->get_string_size(with_dots, size).x <= get_size().x || cut == 0) {
                        line = with_dots;
                        break;
                    }
                }
            }
        }
    }
    return lines;
}

Vector2 Label::get_minimum_size() const {
    // Only a wrapped label's minimum follows its width.
    const float width = _autowrap == AUTOWRAP_OFF ? 0.0f : get_size().x;
    // An unwrapped label is kept under width 0, so resizing it doesn't measure again; a wrapped
    // one going from 200 to 150 does.
    if (_min_known && _min_revision == Theme::revision() && _min_width == width) return _min;
    _min = _measure_minimum(width);
    _min_width = width;
    _min_revision = Theme::revision();
    _min_known = true;
    return _min;
}

Vector2 Label::_measure_minimum(float wrap_width) const {
    auto font = get_theme_font(FONT);
    int size = get_theme_font_size(FONT_SIZE);
    float spacing = static_cast<float>(get_theme_constant(LINE_SPACING));
    float line_h = line_height(font, size);
    std::vector<String> lines = wrap_text(_shown_text(), _autowrap != AUTOWRAP_OFF, wrap_width, font, size);
    float width = 0;
    // A wrapped or clipped label asks for no width and leaves that to its container.
    if (_autowrap == AUTOWRAP_OFF && !_clip_text && font)
        for (const String& l : lines) width = std::max(width, font->get_string_size(l, size).x);
    float n = static_cast<float>(lines.size());
    // Spacing goes between lines, not after the last: 3 lines of 20 with spacing 4 need 60 + 8 =
    // 68, or 20 when clipped.
    float height = _clip_text ? line_h : n * line_h + std::max(0.0f, n - 1) * spacing;
    return Vector2(std::ceil(width), std::ceil(height));
}

void Label::_draw() {
    auto font = get_theme_font(FONT);
    if (!font) return;
    int size = get_theme_font_size(FONT_SIZE);
    float spacing = static_cast<float>(get_theme_constant(LINE_SPACING));
    float line_h = get_line_height();
    std::vector<String> lines = get_lines();
    // Keeps one line, matching the height that the minimum size asks for, before the block is
    // measured for vertical alignment.
    if (_clip_text && lines.size() > 1) lines.resize(1);
    float block = static_cast<float>(lines.size()) * line_h +
                  std::max(0.0f, static_cast<float>(lines.size()) - 1) * spacing;
    float y = 0;
    // A block of 68 in a height of 100 starts at 16. The floor keeps the start on a whole number,
    // and a block taller than the box starts above it.
    if (_v_align == VERTICAL_ALIGNMENT_CENTER) y = std::floor((get_size().y - block) / 2);
    if (_v_align == VERTICAL_ALIGNMENT_BOTTOM) y = get_size().y - block;
    Color color = get_theme_color(FONT_COLOR);
    Color outline = get_theme_color(FONT_OUTLINE_COLOR);
    Color shadow = get_theme_color(FONT_SHADOW_COLOR);
    int outline_size = get_theme_constant(OUTLINE_SIZE);
    Vector2 shadow_offset(static_cast<float>(get_theme_constant(SHADOW_OFFSET_X)),
                          static_cast<float>(get_theme_constant(SHADOW_OFFSET_Y)));
    float ascent = font->get_ascent(size);
    for (const String& line : lines) {
        // y is the top of the line; adding the ascent takes it down to the baseline.
        Vector2 at(0, y + ascent);
        // Drawn before the text so that it lies beneath it, and skipped when fully transparent.
        if (shadow.a > 0) draw_string(font, at + shadow_offset, line, _h_align, get_size().x, size, shadow);
        draw_string(font, at, line, _h_align, get_size().x, size, color, outline_size, outline);
        y += line_h + spacing;
    }
}
