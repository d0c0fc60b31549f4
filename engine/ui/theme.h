#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/core/color.h"
#include "engine/core/string_name.h"
#include "engine/render/font.h"
#include "engine/ui/style_box.h"

// Named colours, sizes, fonts and boxes per kind of control ("Button", "Label"). A control asks its own
// overrides, then the nearest theme up its parents, then the default theme; each looks under the control's
// kind and then under the kinds it derives from.
class Theme {
public:
    void set_color(const StringName& name, const StringName& type, Color c) {
        _colors[{type, name}] = c;
        _changed();
    }
    void set_constant(const StringName& name, const StringName& type, int v) {
        _constants[{type, name}] = v;
        _changed();
    }
    void set_font_size(const StringName& name, const StringName& type, int v) {
        _font_sizes[{type, name}] = v;
        _changed();
    }
    void set_font(const StringName& name, const StringName& type, std::shared_ptr<Font> f) {
        _fonts[{type, name}] = std::move(f);
        _changed();
    }
    void set_stylebox(const StringName& name, const StringName& type, std::shared_ptr<StyleBox> s) {
        _styles[{type, name}] = std::move(s);
        _changed();
    }
    const Color* find_color(const StringName& name, const StringName& type) const;
    const int* find_constant(const StringName& name, const StringName& type) const;
    const int* find_font_size(const StringName& name, const StringName& type) const;
    std::shared_ptr<Font> find_font(const StringName& name, const StringName& type) const;
    std::shared_ptr<StyleBox> find_stylebox(const StringName& name, const StringName& type) const;

    const std::shared_ptr<Font>& get_default_font() const { return _default_font; }
    void set_default_font(std::shared_ptr<Font> font) {
        _default_font = std::move(font);
        _changed();
    }
    int get_default_font_size() const { return _default_font_size; }
    void set_default_font_size(int size) {
        _default_font_size = size;
        _changed();
    }

    // The theme every control falls back to: a dark look with the game's text face.
    static std::shared_ptr<Theme> get_default();
    static void set_default(std::shared_ptr<Theme> theme);
    // Counts every change to any theme (and every change of the default one): what is laid out from
    // themes is laid out again when it moves, as a theme cannot tell which controls read it.
    static uint64_t revision();
    // Counts a change no setter sees: a control given another theme, so what is below it reads another.
    static void count_change() { _changed(); }

private:
    static void _changed();

    using Key = std::pair<StringName, StringName>;  // kind, name
    std::map<Key, Color> _colors;
    std::map<Key, int> _constants;
    std::map<Key, int> _font_sizes;
    std::map<Key, std::shared_ptr<Font>> _fonts;
    std::map<Key, std::shared_ptr<StyleBox>> _styles;
    std::shared_ptr<Font> _default_font;
    int _default_font_size = 16;
};
