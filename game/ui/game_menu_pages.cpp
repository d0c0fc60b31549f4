// The menu layer's pages, built once when the layer is made; showing one only changes texts,
// visibility and focus.
#include <fmt/format.h>

#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "game/audio/sfx.h"
#include "game/ui/calling_screen.h"
#include "game/ui/game_menu.h"
#include "game/ui/ui_style.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"

namespace {

const StringName CLICK{"click"};

void full_screen(Control* control) {
    control->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
}

}  // namespace

// Builds the layers from back to front as children of the menu. Each slot of _pages has to be
// filled before the loop below, which calls through the pointers without a check.
void GameMenu::_build() {
    _built = true;
    _shade = new ColorRect(Color(0, 0, 0, SHADE_ALPHA));
    _shade->set_name("Shade");
    // Nothing under the menu can be clicked while a page shows.
    _shade->set_mouse_filter(Control::MOUSE_FILTER_STOP);
    add_child(_shade);
    full_screen(_shade);

    _backdrop = new ColorRect(Color(0, 0, 0, 1));
    _backdrop->set_name("TitleBackdrop");
    _backdrop->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    // If the shader does not load, the backdrop stays plain black.
    if (std::shared_ptr<ShaderMaterial> smoke = ShaderMaterial::load(TITLE_SMOKE_SHADER))
        _backdrop->set_material(smoke);
    add_child(_backdrop);
    full_screen(_backdrop);

    _frame = new CenterContainer();
    _frame->set_name("Frame");
    _frame->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    add_child(_frame);
    full_screen(_frame);

    // The hall is a page of its own class, so it goes into _pages directly instead of through
    // _column. Its signals only lead back into the menu's flows; it starts no run by itself.
    _hall = new CallingScreen();
    _hall->back.connect([this] { _show_page(TITLE); }, this);
    _hall->begin.connect([this](const StringName& id) { _begin(id); }, this);
    _hall->continue_run.connect([this] { _continue_run(); }, this);
    _hall->play_online.connect([this] { _open_online(); }, this);
    _pages[CALLINGS] = _hall;

    _build_title();
    _build_pause();
    _build_settings();
    _build_end();
    _build_credits();
    _build_confirm();
    _build_cheats();
    // Pages are hidden before they join the frame, so none shows until _show_page picks one.
    for (Control* page : _pages) {
        page->hide();
        _frame->add_child(page);
    }
    // Added after the frame, so the dialog lies over the pages, the hall among them.
    _build_lobby();
}

// Centres twice: the alignment centres the lines of text inside the label, and the size flag
// centres the label in its column. Returns the same label so calls can be nested.
Label* GameMenu::_centred(Label* label) {
    label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    label->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    return label;
}

Label* GameMenu::_heading(const String& text, Color color) {
    return _centred(UiStyle::label(text, 30, color));
}

// Registers the column under its page index but gives it no parent; the loop in _build puts it in
// the frame.
VBoxContainer* GameMenu::_column(Page page) {
    auto* column = new VBoxContainer();
    column->add_theme_constant_override("separation", 12);
    _pages[page] = column;
    return column;
}

// Makes a menu button that clicks, then runs the operation. The sound starts first because the
// operation may change the page, reload the world or quit. The returned button is already in the
// parent and can still be adjusted, as the settings tabs do with its width.
Button* GameMenu::_action(Control* parent, const String& text, std::function<void()> operation,
                          bool primary) {
    Button* button = primary ? UiStyle::primary_button(text) : UiStyle::button(text);
    button->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    button->set_custom_minimum_size(Vector2(primary ? 260.0f : 220.0f, 0.0f));
    button->pressed.connect(
        [this, operation = std::move(operation)] {
            Sfx::play_ui(CLICK, this, -4.0);
            operation();
        },
        this);
    // The hover handler goes through a reference that gives null once the button is gone.
    ObjectRef<Button> ref(button);
    button->mouse_entered.connect(
        [ref] {
            if (Button* b = ref.get()) b->grab_focus();
        },
        button);
    // Hovering grabs the focus, so this one handler sounds for the mouse as well as for keys and
    // gamepad.
    button->focus_entered.connect([this] { Sfx::play_ui(CLICK, this, -16.0, 1.5); }, button);
    parent->add_child(button);
    return button;
}

void GameMenu::_build_title() {
    VBoxContainer* page = _column(TITLE);
    page->set_name("Title");
    page->add_child(
        _centred(UiStyle::label("S U R V I V E   T H E   S I L E N T   F O R E S T", 13, UiStyle::MUTED)));
    page->add_child(_centred(UiStyle::label("QUORVEL", 64)));
    auto* rule = new ColorRect(UiStyle::ACCENT);
    rule->set_custom_minimum_size(Vector2(120, 2));
    rule->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    page->add_child(rule);
    page->add_child(_centred(UiStyle::label(
        fmt::format(
            "Zevive Dovo has sunk into the Nightmare. Keep the fire alive for {} nights,\nand stay in "
            "its light: the Entity hunts anyone left in the dark.",
            Survival::NIGHTS),
        15, UiStyle::MUTED)));
    _action(
        page, "PLAY", [this] { _show_page(CALLINGS); }, true);
    _action(page, "Settings", [this] { _show_page(SETTINGS); });
    _action(page, "Credits", [this] { _show_page(CREDITS); });
    _action(page, "Quit", [this] {
        if (SceneTree* tree = get_tree()) tree->quit();
    });
    // Starts empty; show_title writes the session's status here, and _continue_run writes why a
    // save could not be continued.
    _title_status = _centred(UiStyle::label("", 14, UiStyle::DANGER));
    page->add_child(_title_status);
}

// One page serves all questions: title, body and button text start blank, and the action to run is
// kept in _confirmation_action until the player agrees.
void GameMenu::_build_confirm() {
    VBoxContainer* page = _column(CONFIRM);
    page->set_name("Confirm");
    _confirm_title = _heading("", UiStyle::TEXT);
    page->add_child(_confirm_title);
    _confirm_body = _centred(UiStyle::label("", 15, UiStyle::MUTED));
    page->add_child(_confirm_body);
    // "Go back" comes first, so it holds the focus when a question opens.
    _action(page, "Go back", [this] { _show_page(_confirmation_return); });
    _confirm_button = _action(
        page, "",
        [this] {
            // The action is copied before it is called, so it stays alive while it runs even if it
            // leads to another question that replaces the stored one. An empty action does
            // nothing.
            if (auto action = _confirmation_action) action();
        },
        true);
}

// Builds the end page with placeholder texts. show_end fills them in for a win or a loss and
// decides which of the first two buttons can be seen, so it has to run before the page is shown.
void GameMenu::_build_end() {
    VBoxContainer* page = _column(END);
    page->set_name("End");
    _end_title = _heading("", UiStyle::TEXT);
    page->add_child(_end_title);
    _end_reason = _centred(UiStyle::label("", 16));
    page->add_child(_end_reason);
    _end_record = _centred(UiStyle::label("", 14, UiStyle::MUTED));
    page->add_child(_end_record);
    _keep_playing = _action(page, "Keep playing", [this] { close(); });
    // Takes the same path as the hall's continue; because _home is END by then, a refusal is
    // written into _end_reason.
    _load_checkpoint = _action(page, "Load last checkpoint", [this] { _continue_run(); });
    // show_end rewrites this button's text, but the operation is the same after a win or a loss.
    // The question is asked only when a save exists; without one, the restart follows at once.
    _again = _action(page, "Try again", [this] {
        if (SaveGame::has_save())
            _confirm("START A NEW EXPEDITION?", "Your next save replaces the previous checkpoint.",
                     "Start on night 1", [this] { _restart(); });
        else
            _restart();
    });
    _action(page, "Main menu", [this] { _return_to_title(); });
}
