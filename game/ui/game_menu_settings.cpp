// The menu layer's settings page, with its settings list and controls table, and the credits page.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/check_box.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/slider.h"
#include "game/audio/sfx.h"
#include "game/services/services.h"
#include "game/services/settings.h"
#include "game/ui/game_menu.h"
#include "game/ui/ui_style.h"

// Action on the left, inputs on the right; where a slash stands on the right, the gamepad's inputs
// follow it. These are plain texts that nothing here ties to the real bindings, so a changed
// binding needs its row changed by hand. The size must match the number of rows: too many do not
// compile, and too few leave empty rows at the end of the table.
const std::array<GameMenu::TextRow, 18> GameMenu::CONTROLS = {{
    {"Move", "W A S D  or  arrow keys  /  left stick"},
    {"Jump", "Space"},
    {"Aim / swing (hold to repeat)", "Mouse + left click  /  right stick + A"},
    {"Class skills", "Q,  E  and  right click"},
    {"Level 10 skill and level 15 ultimate", "R  and  T"},
    {"Fire an aimed skill", "Left click, or its key again"},
    {"Use a hotbar item", "1 \u2013 6 or click it  /  LB or RB to choose, then Y"},
    {"Gather, harvest, open chests", "F  /  X"},
    {"Pack and crafting", "C, Tab or I  /  left stick click"},
    {"Field atlas", "M  /  right stick click"},
    {"Ping the map", "G, or click the map"},
    {"Build menu", "B  /  Back"},
    {"Choose a blueprint", "1 \u2013 8 or Q  /  LB"},
    {"Rotate a fence", "R or mouse wheel  /  RB"},
    {"Build  (hold and drag for a line)", "Left click  /  A"},
    {"Close the build menu", "B, right click or Esc"},
    {"Pause", "Esc  /  Start"},
    {"Navigate menus / select", "Arrow keys + Enter  /  D-pad + A"},
}};

// The work on the left and its maker on the right; _build_credits sets the maker in the larger
// type.
const std::array<GameMenu::TextRow, 5> GameMenu::CREDIT_ROWS = {{
    {"Character art", "The Quorvel asset generator"},
    {"Forest art", "The Quorvel asset generator"},
    {"Trap art", "The Quorvel asset generator"},
    {"Lato typeface", "\u0141ukasz Dziedzic"},
    {"Engine", "The Quorvel engine"},
}};

namespace {

const StringName CLICK{"click"};

constexpr float TAB_WIDTH = 160.0f;
constexpr float ROW_NAME_WIDTH = 190.0f;
constexpr float SLIDER_WIDTH = 240.0f;
constexpr float READOUT_WIDTH = 52.0f;
constexpr float LIST_WIDTH = 520.0f;
// Also the height kept free under both tabs, so IDLE_LINE must not be larger.
constexpr float CHOSEN_LINE = 3.0f;
constexpr float IDLE_LINE = 1.0f;
const Color IDLE_TAB{0.62f, 0.62f, 0.62f};

String percent(double value) {
    // Rounded, not cut off: 0.29 * 100 comes out just below 29 in floating point, and cutting it
    // would show 28%.
    return fmt::format("{}%", std::lround(value * 100.0));
}

}  // namespace

// Builds the tab row, then both tab contents one under the other in the same page. Choosing a tab
// only changes which of the two is visible.
void GameMenu::_build_settings() {
    VBoxContainer* page = _column(SETTINGS);
    page->set_name("Settings");

    auto* tabs = new HBoxContainer();
    tabs->set_name("Tabs");
    tabs->add_theme_constant_override("separation", 10);
    tabs->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    page->add_child(tabs);
    // The loop index is cast to SettingsTab, so these names must stand in the order of that enum.
    const char* const names[] = {"Settings", "Controls"};
    for (int tab = 0; tab < 2; ++tab) {
        // Each tab is its button over its underline; the underline's room is always the chosen one's, so
        // choosing moves nothing.
        auto* column = new VBoxContainer();
        column->add_theme_constant_override("separation", 0);
        tabs->add_child(column);
        auto chosen = static_cast<SettingsTab>(tab);
        Button* button = _action(column, names[tab], [this, chosen] { _show_settings_tab(chosen); });
        // Replaces the wider minimum that _action gave the button.
        button->set_custom_minimum_size(Vector2(TAB_WIDTH, 0.0f));
        auto* room = new Control();
        room->set_custom_minimum_size(Vector2(0.0f, CHOSEN_LINE));
        room->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
        column->add_child(room);
        auto* line = new ColorRect(UiStyle::ACCENT);
        line->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
        // The line's parent is a plain Control and not a container, so the anchors and offsets set
        // in _show_settings_tab are not overruled by a layout pass.
        room->add_child(line);
        _tab_buttons[tab] = button;
        _tab_lines[tab] = line;
    }

    _settings_list = new VBoxContainer();
    _settings_list->set_name("SettingsList");
    _settings_list->add_theme_constant_override("separation", 14);
    // Only the width is fixed here; _show_settings_tab raises the height to match the controls
    // table.
    _settings_list->set_custom_minimum_size(Vector2(LIST_WIDTH, 0.0f));
    _settings_list->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    page->add_child(_settings_list);
    _build_settings_list(_settings_list);

    _controls_table = _build_controls_table();
    page->add_child(_controls_table);

    auto* gap = new Control();
    gap->set_custom_minimum_size(Vector2(0.0f, 4.0f));
    page->add_child(gap);
    // _home is read at the click, not when the page is built, so the same button leads back to the
    // title or to the end page.
    _action(page, "Back", [this] { _show_page(_home); });
    // Comes last because it reads the list and the table and styles both buttons and lines, all of
    // which must exist by now.
    _show_settings_tab(SETTINGS_LIST);
}

// Each row is given a pointer to a member of Settings, so one builder can read and write different
// settings. A new row needs only a name and a member of the right type.
void GameMenu::_build_settings_list(VBoxContainer* list) {
    // Every control shows the value the settings held when this world was loaded.
    _add_slider(list, "Master volume", &Settings::master_volume);
    _add_slider(list, "Effects volume", &Settings::effects_volume);
    _add_slider(list, "Screen shake", &Settings::screen_shake);
    _add_switch(list, "Fullscreen", &Settings::fullscreen);
    _add_switch(list, "Skill shot aim arrows", &Settings::aim_arrows);
    list->add_child(_centred(UiStyle::label("Off: aimed skills fire at once toward the cursor.", 14,
                                           UiStyle::MUTED)));
}

// Lays out name, slider and readout in one row and ties them to a setting between 0 and 1. Moving
// the slider rewrites the readout, stores the value and commits it.
void GameMenu::_add_slider(VBoxContainer* list, const String& name, double Settings::*member) {
    Settings* settings = Services::settings(get_tree());
    auto* row = new HBoxContainer();
    row->set_name(name);
    row->add_theme_constant_override("separation", 14);
    row->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    list->add_child(row);
    Label* label = UiStyle::label(name, 16);
    label->set_custom_minimum_size(Vector2(ROW_NAME_WIDTH, 0.0f));
    label->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    row->add_child(label);
    auto* slider = new HSlider();
    slider->set_name("Slider");
    slider->set_min(0.0);
    slider->set_max(1.0);
    // Steps of 0.05 give 20 steps, so the readout moves by 5% at a time.
    slider->set_step(0.05);
    slider->set_custom_minimum_size(Vector2(SLIDER_WIDTH, 0.0f));
    slider->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    row->add_child(slider);
    Label* readout = UiStyle::label("", 15, UiStyle::MUTED);
    readout->set_name("Readout");
    // A fixed width and right alignment keep the row still while the text changes between 5% and
    // 100%.
    readout->set_custom_minimum_size(Vector2(READOUT_WIDTH, 0.0f));
    readout->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
    readout->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    row->add_child(readout);
    // The shown value is set before anyone listens, so building commits nothing.
    if (settings) slider->set_value(settings->*member);
    // Read back from the slider, so the text agrees with the handle and not with a stored value
    // that the slider may have adjusted.
    readout->set_text(percent(slider->get_value()));
    ObjectRef<Label> shown(readout);
    // The settings service is looked up again at each change and not captured, so the handler
    // holds no pointer to it. The value is stored before _commit, which applies and saves what the
    // service holds at that moment.
    slider->value_changed.connect(
        [this, member, shown](double value) {
            if (Label* r = shown.get()) r->set_text(percent(value));
            if (Settings* s = Services::settings(get_tree())) s->*member = value;
            _commit();
        },
        this);
    // The sound waits for the end of the drag; played from value_changed, it would repeat at each
    // step.
    slider->drag_ended.connect([this](bool) { Sfx::play_ui(CLICK, this, -6.0); }, this);
}

// The switch counterpart of _add_slider: the button carries the name itself, so the row has a
// single child.
void GameMenu::_add_switch(VBoxContainer* list, const String& name, bool Settings::*member) {
    Settings* settings = Services::settings(get_tree());
    auto* row = new HBoxContainer();
    row->set_name(name);
    row->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    // As wide as a slider row: 190 + 240 + 52, plus the two gaps of 14 between its three parts,
    // makes 510.
    row->set_custom_minimum_size(Vector2(ROW_NAME_WIDTH + SLIDER_WIDTH + READOUT_WIDTH + 28.0f, 0.0f));
    list->add_child(row);
    auto* toggle = new CheckButton(name);
    toggle->set_name("Switch");
    toggle->add_theme_font_override("font", UiStyle::BODY_FONT());
    toggle->add_theme_font_size_override("font_size", UiStyle::text_size(16));
    toggle->add_theme_color_override("font_color", UiStyle::TEXT);
    row->add_child(toggle);
    // Set before the handler is connected, so showing the stored value does not reach _commit.
    if (settings) toggle->set_pressed(settings->*member, true);
    toggle->toggled.connect(
        [this, member](bool on) {
            if (Settings* s = Services::settings(get_tree())) s->*member = on;
            _commit();
        },
        this);
}

void GameMenu::_commit() {
    // Every change takes effect and is kept at once; the page has nothing to confirm or cancel.
    Settings* settings = Services::settings(get_tree());
    // Without the service there is nothing to apply or to save; the control still moves.
    if (!settings) return;
    settings->apply();
    settings->save();
}

// Builds the table but leaves adding it to the caller, which also keeps the pointer for switching
// tabs.
PanelContainer* GameMenu::_build_controls_table() {
    auto* panel = new PanelContainer();
    panel->set_name("ControlsTable");
    panel->add_theme_stylebox_override("panel", UiStyle::panel());
    panel->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    auto* grid = new GridContainer();
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", 28);
    grid->add_theme_constant_override("v_separation", 5);
    panel->add_child(grid);
    for (const TextRow& row : CONTROLS) {
        // The grid fills row by row, so with two columns the left and right labels must be added
        // in turn.
        grid->add_child(UiStyle::label(row.left, 15, UiStyle::MUTED));
        grid->add_child(UiStyle::label(row.right, 15));
    }
    return panel;
}

// Shows one tab's content and restyles both tabs. It can be called again for the tab already
// chosen.
void GameMenu::_show_settings_tab(SettingsTab tab) {
    _settings_tab = tab;
    _settings_list->set_visible(tab == SETTINGS_LIST);
    _controls_table->set_visible(tab == CONTROLS_TABLE);
    // The list is never shorter than the table, so a switch never changes the page's height.
    Vector2 list_size = _settings_list->get_custom_minimum_size();
    // With a list minimum of 0 and a table 420 high, the list is raised to 420; later calls keep
    // the larger of the two, so it never shrinks.
    _settings_list->set_custom_minimum_size(
        Vector2(list_size.x, std::max(list_size.y, _controls_table->get_combined_minimum_size().y)));
    for (int t = 0; t < 2; ++t) {
        bool chosen = t == tab;
        _tab_buttons[t]->set_modulate(chosen ? Color(1, 1, 1) : IDLE_TAB);
        ColorRect* line = _tab_lines[t];
        line->set_color(UiStyle::ACCENT.with_alpha(chosen ? 0.9f : 0.12f));
        float thickness = chosen ? CHOSEN_LINE : IDLE_LINE;
        line->set_anchors_preset(Control::PRESET_BOTTOM_WIDE);
        // The anchors lie on the bottom edge of the reserved room, so the line grows upward: the
        // chosen one spans -3 to 0 and fills the room, while an idle one spans -1 to 0.
        line->set_offset(SIDE_TOP, -thickness);
        line->set_offset(SIDE_BOTTOM, 0.0f);
        line->set_offset(SIDE_LEFT, 0.0f);
        line->set_offset(SIDE_RIGHT, 0.0f);
    }
}

void GameMenu::_build_credits() {
    VBoxContainer* page = _column(CREDITS);
    page->set_name("Credits");
    page->add_child(_heading("CREDITS", UiStyle::TEXT));
    // Each pair gets its own column with a gap of 2, so a work and its maker stay closer together
    // than neighbouring pairs, which the page sets 12 apart.
    for (const TextRow& row : GameMenu::CREDIT_ROWS) {
        auto* pair = new VBoxContainer();
        pair->add_theme_constant_override("separation", 2);
        pair->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
        pair->add_child(_centred(UiStyle::label(row.left, 13, UiStyle::MUTED)));
        pair->add_child(_centred(UiStyle::label(row.right, 20)));
        page->add_child(pair);
    }
    auto* gap = new Control();
    gap->set_custom_minimum_size(Vector2(0.0f, 6.0f));
    page->add_child(gap);
    page->add_child(_centred(
        UiStyle::label("Full notices are in THIRD_PARTY_NOTICES.txt, beside the game.", 14, UiStyle::MUTED)));
    _action(page, "Back", [this] { _show_page(_home); });
}
