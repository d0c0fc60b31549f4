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
class Label;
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

    void _enter_tree() override;
    void _exit_tree() override;
    void _unhandled_input(const InputEventRef& event) override;
    void _process(double delta) override;

private:
    // Building the pages (game_menu_pages.cpp).
    void _build();
    VBoxContainer* _column(Page page);
    // A page button: the "click" cue, then its operation; the pointer gives it the focus.
    Button* _action(Control* parent, const String& text, std::function<void()> operation,
                    bool primary = false);
    void _build_title();
    void _build_pause();
    void _build_settings();
    void _build_credits();
    void _build_cheats();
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
    // Both ways out of a solo run: the world reloaded on night 1 (skipping the title) or on the title. In a
    // session, the session is ended instead and takes everyone back itself.
    void _reload_world(bool skip_title);
    void _open_online();
    bool _co_op_playing() const;
    bool _session_active() const;
    void _set_locked(bool locked);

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
    std::shared_ptr<Tween> _shade_fade;
    std::shared_ptr<Tween> _page_fade;
    bool _built = false;
};
