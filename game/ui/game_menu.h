#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/scene/canvas_layer.h"

class Button;
class CallingScreen;
class CenterContainer;
class ColorRect;
class Control;
class HSlider;
class Label;
class LobbyPanel;
class PanelContainer;
class Player;
class ProfileTracker;
class ScrollContainer;
class Settings;
class Survival;
class Tween;
class VBoxContainer;

// The menu layer: every full-screen page shown outside play, above every other layer of the game. At most
// one page shows at a time; while one does, a solo game is paused (a co-op run is never paused by it: the
// local player's controls are locked instead). It also answers the window's close request and runs the
// flows that leave the current world: continue, restart, back to the title, quit.
class GameMenu : public CanvasLayer {
    QCLASS(GameMenu, CanvasLayer)
public:
    enum Page { TITLE, CALLINGS, SETTINGS, CREDITS, PAUSE, CHEATS, CONFIRM, END, PAGE_COUNT };

    static constexpr int LAYER = 30;
    static constexpr float SHADE_ALPHA = 0.72f;
    static constexpr float END_SHADE_ALPHA = 0.8f;
    static constexpr double SHADE_FADE = 0.2;
    static constexpr double PAGE_FADE = 0.14;
    static constexpr const char* TITLE_SMOKE_SHADER = "assets/shaders/title_smoke";
    // The room kept around a page; a window smaller than a page and this shows it scaled down evenly.
    static constexpr float PAGE_MARGIN = 24.0f;
    static constexpr const char* CONTINUE_FAILED = "Unable to resume the expedition. Please try again.";
    // The lobby dialog over the hall: its shade, the least size of its scrolling area and the margin about
    // its page. On a window too small for that area it shrinks to fit, so every button stays reachable.
    static constexpr float LOBBY_SHADE_ALPHA = 0.7f;
    static constexpr Vector2 LOBBY_AREA{620.0f, 650.0f};
    static constexpr int LOBBY_MARGIN = 22;
    static constexpr float LOBBY_EDGE = 8.0f;

    struct TextRow {
        const char* left;
        const char* right;
    };
    // Every binding, keyboard and mouse first and the gamepad after the slash, in the order shown.
    static const std::array<TextRow, 18> CONTROLS;
    // Who made what the game shows: each role above its party. (The page itself is CREDITS.)
    static const std::array<TextRow, 5> CREDIT_ROWS;
    // The two tabs of the settings page.
    enum SettingsTab { SETTINGS_LIST, CONTROLS_TABLE };

    // What one resource cheat adds, and the steps of the level cheats; "Max level" goes to the top.
    static constexpr int CHEAT_MATERIALS = 100;
    static constexpr std::array<int64_t, 2> CHEAT_LEVELS{1, 5};

    GameMenu();

    // A page is open; the local player reads it for each co-op input frame.
    bool showing = false;

    Signal<> closed;
    Signal<StringName> class_chosen;
    Signal<bool> run_ended;

    void show_title();
    void show_end(bool won, const String& reason, Survival* survival);
    void open_pause();
    void close();
    void bind_survival(Survival* survival);

    Page get_page() const { return _page; }
    Page get_home() const { return _home; }
    Control* get_page_node(Page page) const { return _pages[page]; }
    CallingScreen* get_hall() const { return _hall; }
    // The status lines and the end page's lines, for what they say.
    Label* get_title_status() const { return _title_status; }
    Label* get_pause_status() const { return _pause_status; }
    Label* get_end_title() const { return _end_title; }
    Label* get_end_reason() const { return _end_reason; }
    Label* get_end_record() const { return _end_record; }
    Label* get_confirm_title() const { return _confirm_title; }
    // The settings page's tabs and controls, and the cheats page's slider, skip button and status line.
    SettingsTab get_settings_tab() const { return _settings_tab; }
    VBoxContainer* get_settings_list() const { return _settings_list; }
    PanelContainer* get_controls_table() const { return _controls_table; }
    HSlider* get_night_slider() const { return _night_slider; }
    Button* get_skip_button() const { return _skip_button; }
    Label* get_cheat_status() const { return _cheat_status; }
    // The lobby dialog, its scrolling area and its lobby page.
    Control* get_lobby_dialog() const { return _lobby; }
    ScrollContainer* get_lobby_area() const { return _lobby_area; }
    LobbyPanel* get_lobby_page() const { return _lobby_page; }

    void _enter_tree() override;
    void _exit_tree() override;
    void _unhandled_input(const InputEventRef& event) override;
    void _process(double delta) override;

private:
    // Building the pages (game_menu_pages.cpp).
    void _build();
    VBoxContainer* _column(Page page);
    // A label centred in its column, and a page's heading.
    static Label* _centred(Label* label);
    static Label* _heading(const String& text, Color color);
    // A page button: the "click" cue, then its operation; the pointer gives it the focus.
    Button* _action(Control* parent, const String& text, std::function<void()> operation,
                    bool primary = false);
    void _build_title();
    void _build_pause();
    void _build_settings();
    void _build_credits();
    void _build_cheats();
    // The settings page (game_menu_settings.cpp).
    void _build_settings_list(VBoxContainer* list);
    PanelContainer* _build_controls_table();
    void _add_slider(VBoxContainer* list, const String& name, double Settings::*member);
    void _add_switch(VBoxContainer* list, const String& name, bool Settings::*member);
    void _show_settings_tab(SettingsTab tab);
    void _commit();
    void _build_confirm();
    void _build_end();

    void _open();
    void _show_page(Page page);
    void _focus_first(Page page);
    void _on_close_request();
    void _confirm(const String& title, const String& body, const String& button,
                  std::function<void()> operation);
    String _leave_text() const;

    // The run flows (game_menu_flows.cpp).
    void _begin(const StringName& calling);
    void _continue_run();
    void _restart();
    void _return_to_title();
    void _quit_saving();
    // Leaving a solo run from the pause page: saved when saving is allowed, then back to the title.
    void _save_run();
    // Saves the run; when the save fails, says why and asks whether to `leave` anyway. Answers whether it
    // saved.
    bool _save_or_ask(std::function<void()> leave);
    // Both ways out of a solo run: the world reloaded on night 1 (skipping the title) or on the title. In a
    // session, the session is ended instead and takes everyone back itself.
    void _reload_world(bool skip_title);
    // The lobby dialog (game_menu_lobby.cpp).
    void _build_lobby();
    void _open_online();
    void _close_online();
    bool _lobby_open() const;
    void _fit_lobby();
    bool _co_op_playing() const;
    bool _session_active() const;
    void _set_locked(bool locked);

    // The cheats (game_menu_cheats.cpp).
    void _open_cheats();
    Player* _player() const;
    // Marks the run as cheated, before a cheat acts.
    void _flag_cheated();
    // A cheat's answer on the status line; the night slider shows the current night again.
    void _cheat_said(const String& text);
    void _cheat_material(const StringName& material);
    void _cheat_levels(int64_t step);
    void _cheat_next_night();
    void _cheat_nightmare();
    void _cheat_aubrel();
    // A night cheat that closes the menu, then acts on the clock; refused after the last dawn.
    void _cheat_closing(const char* refusal, const std::function<void(Survival&)>& act);
    void _cheat_skip();
    void _on_night_slider(double value);

    Page _page = TITLE;
    Page _home = TITLE;
    Page _confirmation_return = TITLE;
    std::function<void()> _confirmation_action;
    ObjectRef<Survival> _survival;

    ColorRect* _shade = nullptr;
    ColorRect* _backdrop = nullptr;
    CenterContainer* _frame = nullptr;
    std::array<Control*, PAGE_COUNT> _pages{};
    CallingScreen* _hall = nullptr;
    Label* _title_status = nullptr;
    Label* _pause_status = nullptr;
    Label* _end_title = nullptr;
    Label* _end_reason = nullptr;
    Label* _end_record = nullptr;
    Button* _keep_playing = nullptr;
    Button* _load_checkpoint = nullptr;
    Button* _again = nullptr;
    Label* _confirm_title = nullptr;
    Label* _confirm_body = nullptr;
    Button* _confirm_button = nullptr;
    SettingsTab _settings_tab = SETTINGS_LIST;
    VBoxContainer* _settings_list = nullptr;
    PanelContainer* _controls_table = nullptr;
    std::array<Button*, 2> _tab_buttons{};
    std::array<ColorRect*, 2> _tab_lines{};
    HSlider* _night_slider = nullptr;
    Button* _skip_button = nullptr;
    Label* _cheat_status = nullptr;
    Control* _lobby = nullptr;
    PanelContainer* _lobby_panel = nullptr;
    ScrollContainer* _lobby_area = nullptr;
    LobbyPanel* _lobby_page = nullptr;
    std::shared_ptr<Tween> _shade_fade;
    std::shared_ptr<Tween> _page_fade;
    bool _built = false;
};
