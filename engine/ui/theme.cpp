/*
 * Stores looks under a kind and a name, and supplies the default theme shared by the whole
 * program. The finders share one map lookup and report a missing entry as null, so the caller can
 * search elsewhere. The default is built on first request through the ordinary setters and kept in
 * a single slot that can be replaced. One counter, shared by all themes, moves with each setter
 * call and each replacement.
 */
#include "engine/ui/theme.h"

#include "engine/io/resource_loader.h"

namespace {

// Callers take the name first, but the maps are keyed by kind and then name, so the order is
// swapped here. Null means no entry, which keeps an unset value distinct from a stored zero. Map
// nodes stay in place, so the pointer survives later insertions.
template <class Map>
auto find_in(const Map& map, const StringName& type, const StringName& name)
    -> decltype(&map.begin()->second) {
    auto it = map.find({type, name});
    return it == map.end() ? nullptr : &it->second;
}

std::shared_ptr<StyleBoxFlat> flat(Color bg, Color border, int border_w, int radius, float margin_x,
                                   float margin_y) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->border_color = border;
    s->set_border_width_all(border_w);
    s->set_corner_radius_all(radius);
    s->set_content_margin(SIDE_LEFT, margin_x);
    s->set_content_margin(SIDE_RIGHT, margin_x);
    s->set_content_margin(SIDE_TOP, margin_y);
    s->set_content_margin(SIDE_BOTTOM, margin_y);
    return s;
}

// Keys match exactly, so a kind left out of the loop below gets none of these font colours under
// its own name.
std::shared_ptr<Theme> build_default() {
    auto t = std::make_shared<Theme>();
    t->set_default_font(ResourceLoader::load<Font>("assets/fonts/Lato-Regular.ttf"));
    t->set_default_font_size(16);
    const Color text(0.88f, 0.86f, 0.80f);
    const Color muted(0.55f, 0.54f, 0.50f);
    const Color panel(0.10f, 0.10f, 0.12f, 0.92f);
    const Color edge(0.32f, 0.30f, 0.26f);
    for (const char* kind : {"Label", "Button", "CheckButton", "CheckBox", "OptionButton", "LineEdit",
                             "SpinBox", "ProgressBar"}) {
        t->set_color("font_color", kind, text);
        t->set_color("font_disabled_color", kind, muted);
        t->set_color("font_hover_color", kind, Color(1, 0.97f, 0.88f));
        t->set_color("font_pressed_color", kind, Color(1, 0.92f, 0.7f));
        t->set_color("font_focus_color", kind, text);
        t->set_color("font_outline_color", kind, Color(0, 0, 0, 1));
        // Alpha 0 makes the shadow invisible, although Label has shadow offsets of 1 below; a
        // visible shadow needs only another colour.
        t->set_color("font_shadow_color", kind, Color(0, 0, 0, 0));
    }
    t->set_color("font_placeholder_color", "LineEdit", muted);
    t->set_color("caret_color", "LineEdit", text);
    t->set_color("selection_color", "LineEdit", Color(0.45f, 0.38f, 0.2f, 0.8f));
    t->set_stylebox("panel", "Panel", flat(panel, edge, 1, 4, 8, 8));
    t->set_stylebox("panel", "PanelContainer", flat(panel, edge, 1, 4, 8, 8));
    t->set_stylebox("normal", "Button", flat(Color(0.17f, 0.16f, 0.15f), edge, 1, 4, 10, 6));
    t->set_stylebox("hover", "Button",
                    flat(Color(0.24f, 0.22f, 0.19f), Color(0.55f, 0.48f, 0.32f), 1, 4, 10, 6));
    t->set_stylebox("pressed", "Button",
                    flat(Color(0.12f, 0.11f, 0.10f), Color(0.7f, 0.6f, 0.35f), 1, 4, 10, 6));
    t->set_stylebox("disabled", "Button",
                    flat(Color(0.13f, 0.13f, 0.13f, 0.7f), Color(0.2f, 0.2f, 0.2f), 1, 4, 10, 6));
    // Button and LineEdit share this one object, so changing it through either changes both. Its
    // centre is not drawn, which leaves whatever lies beneath it visible.
    auto focus = flat(Color(0, 0, 0, 0), Color(0.85f, 0.72f, 0.4f), 2, 4, 10, 6);
    focus->draw_center = false;
    t->set_stylebox("focus", "Button", focus);
    t->set_stylebox("normal", "LineEdit", flat(Color(0.07f, 0.07f, 0.08f), edge, 1, 3, 8, 5));
    t->set_stylebox("focus", "LineEdit", focus);
    t->set_stylebox("background", "ProgressBar", flat(Color(0.06f, 0.06f, 0.07f), edge, 1, 3, 0, 0));
    t->set_stylebox("fill", "ProgressBar", flat(Color(0.62f, 0.5f, 0.25f), Color(0, 0, 0, 0), 0, 3, 0, 0));
    t->set_stylebox("slider", "Slider", flat(Color(0.06f, 0.06f, 0.07f), edge, 1, 3, 0, 3));
    t->set_stylebox("grabber_area", "Slider", flat(Color(0.62f, 0.5f, 0.25f), Color(0, 0, 0, 0), 0, 3, 0, 3));
    t->set_stylebox("scroll", "ScrollBar",
                    flat(Color(0.06f, 0.06f, 0.07f, 0.6f), Color(0, 0, 0, 0), 0, 3, 4, 4));
    t->set_stylebox("grabber", "ScrollBar", flat(Color(0.4f, 0.37f, 0.3f), Color(0, 0, 0, 0), 0, 3, 4, 4));
    t->set_constant("separation", "BoxContainer", 4);
    t->set_constant("h_separation", "GridContainer", 4);
    t->set_constant("v_separation", "GridContainer", 4);
    t->set_constant("h_separation", "Button", 6);
    // A stored 0 counts as found: find_constant returns a pointer to it, not null.
    t->set_constant("outline_size", "Label", 0);
    t->set_constant("line_spacing", "Label", 3);
    t->set_constant("shadow_offset_x", "Label", 1);
    t->set_constant("shadow_offset_y", "Label", 1);
    t->set_constant("check_size", "CheckButton", 18);
    t->set_constant("grabber_size", "Slider", 14);
    return t;
}

// The local static starts empty and is returned by reference, so assigning to the result replaces
// the default for everyone.
std::shared_ptr<Theme>& default_slot() {
    static std::shared_ptr<Theme> theme;
    return theme;
}

}  // namespace

// The result points into this theme's map and must not outlive the theme. Setting the same key
// again changes the value behind it.
const Color* Theme::find_color(const StringName& n, const StringName& t) const {
    return find_in(_colors, t, n);
}
const int* Theme::find_constant(const StringName& n, const StringName& t) const {
    return find_in(_constants, t, n);
}
const int* Theme::find_font_size(const StringName& n, const StringName& t) const {
    return find_in(_font_sizes, t, n);
}
// Returns a shared copy, so the font outlives a later replacement of its entry. A missing entry
// and a stored null look the same to the caller.
std::shared_ptr<Font> Theme::find_font(const StringName& n, const StringName& t) const {
    auto* f = find_in(_fonts, t, n);
    return f ? *f : nullptr;
}
std::shared_ptr<StyleBox> Theme::find_stylebox(const StringName& n, const StringName& t) const {
    auto* s = find_in(_styles, t, n);
    return s ? *s : nullptr;
}

// The first build runs many setters, so this call can itself move the revision.
std::shared_ptr<Theme> Theme::get_default() {
    auto& slot = default_slot();
    if (!slot) slot = build_default();
    return slot;
}

// Passing null empties the slot, and the next get_default() builds the built-in look again. No
// setter sees the swap, so it is counted here.
void Theme::set_default(std::shared_ptr<Theme> theme) {
    default_slot() = std::move(theme);
    _changed();
}

namespace {
uint64_t& revision_count() {
    static uint64_t count = 0;
    return count;
}
}  // namespace

uint64_t Theme::revision() {
    return revision_count();
}

// Compare readings only for being different: the size of the step says nothing, as building the
// default alone adds dozens.
void Theme::_changed() {
    ++revision_count();
}
