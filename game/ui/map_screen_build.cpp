// The atlas screen's controls, built once when it first enters the world; opening it only changes texts,
// visibility and focus.
#include <map>
#include <memory>
#include <utility>

#include "engine/io/resource_loader.h"
#include "engine/render/font.h"
#include "engine/render/system_font.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/style_box.h"
#include "game/ui/legend_sign.h"
#include "game/ui/map_screen.h"
#include "game/ui/map_view.h"
#include "game/ui/ui_style.h"

namespace {

// Must stay the code point of the arrow typed in the label in _build_sidebar(), because the font
// search goes by this number alone.
constexpr uint32_t HEADING_MARK = 0x27A4;  // the arrow before "You / your heading"

// An invisible spacer that takes up the free room along one axis and so pushes whatever is added
// after it to the far end. It comes back without a parent, and the caller must add it to a
// container.
Control* filler(bool vertical) {
    auto* space = new Control();
    space->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    if (vertical)
        space->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    else
        space->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    return space;
}

Label* wrapped(Label* label) {
    label->set_autowrap_mode(Label::AUTOWRAP_WORD);
    return label;
}

// Gives null for an empty name, a load error or a font that did not load, so callers need only one
// test before falling back to another face.
std::shared_ptr<Font> font_of_file(const String& file) {
    if (file.empty()) return nullptr;
    Error error = OK;
    std::shared_ptr<Font> font = Font::load_from_file(file, error);
    return error == OK && font && font->is_loaded() ? font : nullptr;
}

}  // namespace

String MapScreen::serif_file() {
    // One lookup for every screen that sets a serif: the letters use it too.
    return UiStyle::serif_file();
}

// A failed lookup is remembered too: the static stays null, and each call then falls back to the
// heading font.
std::shared_ptr<Font> MapScreen::_title_font() {
    // Looked up once: fontconfig's answer does not change while the game runs.
    static const std::shared_ptr<Font> serif = font_of_file(serif_file());
    return serif ? serif : UiStyle::HEADING_FONT();
}

// Caches the answer for each code point, including null when no usable font was found, so the
// system search runs once per character. Callers must handle null.
std::shared_ptr<Font> MapScreen::_font_with(uint32_t codepoint) {
    static std::map<uint32_t, std::shared_ptr<Font>> found;
    auto it = found.find(codepoint);
    if (it == found.end())
        it = found.emplace(codepoint, font_of_file(SystemFont::find_with_char(codepoint))).first;
    return it->second;
}

// Called by _enter_tree() or setup(), whichever comes first, with _built keeping it to one run. It
// fills in the control pointers that the update methods use. Children are added back to front: the
// dim layer first, then the panel over it.
void MapScreen::_build() {
    _built = true;
    _screen = new Control();
    _screen->set_name("Screen");
    _screen->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    add_child(_screen);
    _screen->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    auto* dim = new ColorRect(Color(0, 0, 0, DIM_ALPHA));
    dim->set_name("Dim");
    // Nothing behind the atlas can be clicked while it shows.
    dim->set_mouse_filter(Control::MOUSE_FILTER_STOP);
    _screen->add_child(dim);
    dim->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    auto* panel = new PanelContainer();
    panel->set_name("Panel");
    panel->add_theme_stylebox_override(
        "panel", UiStyle::panel(Color(0.03f, 0.04f, 0.045f, 0.96f), UiStyle::ACCENT.with_alpha(0.45f), 8));
    _screen->add_child(panel);
    panel->set_anchors_preset(Control::PRESET_FULL_RECT);
    // With the anchors on the full rectangle, offsets are distances from each edge, so right and
    // bottom must be negative to move inward. At 1280 by 720 an inset of 24 leaves a panel of 1232
    // by 672.
    panel->set_offset(SIDE_LEFT, PANEL_INSET);
    panel->set_offset(SIDE_TOP, PANEL_INSET);
    panel->set_offset(SIDE_RIGHT, -PANEL_INSET);
    panel->set_offset(SIDE_BOTTOM, -PANEL_INSET);

    auto* column = new VBoxContainer();
    column->add_theme_constant_override("separation", 8);
    panel->add_child(column);
    column->add_child(_build_heading());

    auto* rule = new ColorRect(UiStyle::ACCENT.with_alpha(0.55f));
    rule->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    rule->set_custom_minimum_size(Vector2(0, 1));
    column->add_child(rule);

    auto* body = new HBoxContainer();
    body->set_name("Body");
    body->add_theme_constant_override("separation", 12);
    body->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    column->add_child(body);
    view = new MapView();
    // Must precede set_clickable(), which reads whole to choose the mouse filter. In the other
    // order the view would ignore the pointer and clicks on the map would place no pings.
    view->whole = true;
    view->label_markers = true;
    view->set_clickable(true);
    // The view expands while the sidebar asks only for its minimum width, so the map takes over
    // the whole row when _fit() hides the sidebar.
    view->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    view->set_v_size_flags(Control::SIZE_EXPAND_FILL);
    body->add_child(view);
    body->add_child(_build_sidebar());

    column->add_child(_build_footer());
}

Control* MapScreen::_build_heading() {
    auto* row = new HBoxContainer();
    row->set_name("Heading");
    auto* titles = new VBoxContainer();
    titles->add_theme_constant_override("separation", 0);
    row->add_child(titles);
    titles->add_child(UiStyle::label("QUORVEL  /  FIELD ATLAS", 12, UiStyle::ACCENT));
    _title = UiStyle::label("The Silent Forest", 32);
    _title->add_theme_font_override("font", _title_font());
    titles->add_child(_title);
    // Pushes the close button to the right end of the row.
    row->add_child(filler(false));
    _close = UiStyle::button("CLOSE  ×", 14);
    _close->set_custom_minimum_size(Vector2(0, 0));
    _close->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    _close->pressed.connect([this] { close(); }, this);
    row->add_child(_close);
    return row;
}

// Sets _sidebar, _survey, _bar and _grid along the way, the controls that _fit(), _update_survey()
// and _update_grid() work on later.
Control* MapScreen::_build_sidebar() {
    auto* side = new VBoxContainer();
    side->set_name("Sidebar");
    side->add_theme_constant_override("separation", 6);
    side->set_custom_minimum_size(Vector2(SIDEBAR_WIDTH, 0));
    _sidebar = side;

    side->add_child(UiStyle::label("YOUR SURVEY", 12, UiStyle::ACCENT));
    // A starting text; _update_survey() replaces it once setup() or open() runs.
    _survey = UiStyle::label(survey_text(0.0), 26);
    side->add_child(_survey);
    _bar = new ProgressBar();
    _bar->set_show_percentage(false);
    _bar->set_min(0.0);
    // The bar counts in per cent, matching the share times 100 that _update_survey() sets.
    _bar->set_max(100.0);
    _bar->set_custom_minimum_size(Vector2(0, 5));
    // Styles the track and the filled part in one pass. Shadow and content margins are zeroed so
    // that the bar can stay as thin as its minimum height of 5 pixels.
    for (const auto& [look, fill] :
         {std::pair{"background", Color(1, 1, 1, 0.07f)}, std::pair{"fill", UiStyle::ACCENT}}) {
        auto box = UiStyle::panel(fill, Color(0, 0, 0, 0), 2);
        box->shadow_size = 0;
        box->set_content_margin_all(0);
        _bar->add_theme_stylebox_override(look, box);
    }
    side->add_child(_bar);
    side->add_child(wrapped(UiStyle::label(
        "Walk beyond the firelight.\nThe land you discover\nstays on your map.", 12, UiStyle::MUTED)));

    auto* signs_gap = new Control();
    signs_gap->set_custom_minimum_size(Vector2(0, 6));
    signs_gap->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    side->add_child(signs_gap);
    side->add_child(UiStyle::label("FIELD SIGNS", 12, UiStyle::ACCENT));
    // Each row hands its sign the same "kind" and "color" keys that MapView::draw_legend() reads.
    // A new kind there would be drawn as the diamond unless it gets a branch of its own. The name
    // beside the sign takes the sign's colour.
    for (const LegendRow& row : LEGEND) {
        auto* entry = new HBoxContainer();
        entry->add_theme_constant_override("separation", 8);
        auto* sign = new LegendSign(Dictionary{{"kind", String(row.kind)}, {"color", row.color}});
        sign->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
        entry->add_child(sign);
        auto* words = new VBoxContainer();
        words->add_theme_constant_override("separation", 0);
        words->add_child(UiStyle::label(row.label, 13, row.color));
        words->add_child(UiStyle::label(row.detail, 11, UiStyle::MUTED));
        entry->add_child(words);
        side->add_child(entry);
    }
    Label* you = UiStyle::label("➤  You / your heading", 13);
    // The interface's typeface has no such arrow; a face that has one draws the whole line.
    if (std::shared_ptr<Font> face = _font_with(HEADING_MARK)) you->add_theme_font_override("font", face);
    side->add_child(you);

    // Takes the spare height, which keeps the grid square at the bottom of the sidebar.
    side->add_child(filler(true));
    // Shows the square of the world's origin until _update_grid() has a player to follow.
    _grid = UiStyle::label(grid_square(Vector2()), 11, UiStyle::MUTED);
    side->add_child(_grid);
    return side;
}

Control* MapScreen::_build_footer() {
    auto* row = new HBoxContainer();
    row->set_name("Footer");
    row->add_theme_constant_override("separation", 10);
    Label* note = wrapped(UiStyle::label("Uncharted ground is veiled. Only discovered landmarks are shown.",
                                         11, UiStyle::MUTED));
    // The note takes all the spare width, which holds the key cap and its caption at the right end
    // and gives the wrapped text a width to break at.
    note->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    row->add_child(note);
    Control* keys = UiStyle::key_cap("M / ESC");
    keys->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    row->add_child(keys);
    Label* back = UiStyle::label("Return to the forest", 12, UiStyle::MUTED);
    back->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    row->add_child(back);
    return row;
}
