#include "game/ui/game_menu.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "game/audio/sfx.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"
#include "game/ui/ui_style.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"

QCLASS_IMPL(GameMenu)

namespace {
const StringName CLICK{"click"};
const StringName PAUSE_ACTION{"pause"};
const StringName CANCEL_ACTION{"ui_cancel"};
}  // namespace

GameMenu::GameMenu() {
    set_name("GameMenu");
}

void GameMenu::_enter_tree() {
    CanvasLayer::_enter_tree();
    set_layer(LAYER);
    // The pages run while the world behind them is paused.
    set_process_mode(PROCESS_MODE_ALWAYS);
    SceneTree* tree = get_tree();
    if (tree) {
        // The menu decides what a close request does while it is in the tree.
        tree->auto_accept_quit = false;
        tree->close_requested.connect(this, &GameMenu::_on_close_request);
    }
    if (!_built) _build();
    hide();
}

void GameMenu::_exit_tree() {
    if (SceneTree* tree = get_tree()) tree->auto_accept_quit = true;
    CanvasLayer::_exit_tree();
}

void GameMenu::bind_survival(Survival* survival) {
    _survival = survival;
}

bool GameMenu::_co_op_playing() const {
    const Session* session = Services::session(get_tree());
    return session && session->playing;
}

bool GameMenu::_session_active() const {
    const Session* session = Services::session(get_tree());
    return session && session->active;
}

void GameMenu::_open() {
    showing = true;
    show();
    // A co-op run is never paused by a page: its wait before the launch keeps its own pause, and the local
    // player stands still instead.
    if (_co_op_playing())
        _set_locked(true);
    else if (SceneTree* tree = get_tree())
        tree->set_pause(true);
    if (_shade_fade) _shade_fade->kill();
    _shade->set_modulate(Color(1, 1, 1, 0));
    _shade_fade = create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS);
    _shade_fade->tween_property(_shade, "modulate", Color(1, 1, 1, 1), SHADE_FADE);
}

void GameMenu::_show_page(Page page) {
    _page = page;
    _backdrop->set_visible(_home == TITLE);
    if (page == CALLINGS) _hall->show_calling(_hall->calling);
    for (int p = 0; p < PAGE_COUNT; ++p)
        if (_pages[p]) _pages[p]->set_visible(p == page);
    if (_page_fade) _page_fade->kill();
    _frame->set_modulate(Color(1, 1, 1, 0));
    _page_fade = create_tween()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS);
    _page_fade->tween_property(_frame, "modulate", Color(1, 1, 1, 1), PAGE_FADE);
    ObjectRef<GameMenu> self(this);
    call_deferred([self, page] {
        if (GameMenu* menu = self.get()) menu->_focus_first(page);
    });
}

namespace {

Button* first_button(Node* node) {
    auto* control = object_cast<Control>(node);
    if (control && !control->is_visible()) return nullptr;
    if (auto* button = object_cast<Button>(node); button && !button->is_disabled()) return button;
    for (Node* child : node->get_children())
        if (Button* found = first_button(child)) return found;
    return nullptr;
}

}  // namespace

void GameMenu::_focus_first(Page page) {
    if (!is_inside_tree() || _page != page || !showing) return;
    if (Button* button = first_button(_pages[page])) button->grab_focus();
}

void GameMenu::close() {
    if (!showing) return;
    showing = false;
    if (SceneTree* tree = get_tree()) {
        if (_co_op_playing())
            _set_locked(false);
        else
            tree->set_pause(false);
    }
    // Closing the menu leaves whatever lobby is open as it is.
    if (_lobby) _lobby->hide();
    closed.emit();
    if (_shade_fade) _shade_fade->kill();
    if (_page_fade) _page_fade->kill();
    hide();
}

void GameMenu::open_pause() {
    _home = PAUSE;
    Node* world = get_parent();
    _pause_status->set_text(SaveGame::unavailable_reason(world));
    _pause_status->add_theme_color_override("font_color", UiStyle::MUTED);
    _open();
    _show_page(PAUSE);
    _shade->set_color(Color(0, 0, 0, SHADE_ALPHA));
    Sfx::play_ui(CLICK, this, -4.0, 0.85);
}

void GameMenu::_process(double /*delta*/) {
    _fit_lobby();
    if (!showing || !_pages[_page]) return;
    // The hall needs more room than a small window has: the whole page stays in view, scaled down evenly
    // around its centre, rather than cut off or scrolled.
    Control* page = _pages[_page];
    Vector2 need = page->get_combined_minimum_size() + Vector2(PAGE_MARGIN, PAGE_MARGIN) * 2.0f;
    // The shade covers exactly the screen; the frame may have grown to the page's size.
    Vector2 room = _shade->get_size();
    float scale = 1.0f;
    if (need.x > 0 && need.y > 0 && room.x > 0 && room.y > 0)
        scale = std::min({1.0f, room.x / need.x, room.y / need.y});
    Vector2 size = page->get_size();
    Vector2 pivot = size * 0.5f;
    if (scale < 1.0f) {
        // The turning point that leaves the scaled page in the middle of the screen, wherever the grown
        // frame put it.
        Vector2 wanted = (room - size * scale) * 0.5f - _frame->get_position();
        pivot = (wanted - page->get_position()) / (1.0f - scale);
    }
    page->set_pivot_offset(pivot);
    page->set_scale(Vector2(scale, scale));
}

void GameMenu::_unhandled_input(const InputEventRef& event) {
    if (!event || !event->is_pressed() || event->is_echo()) return;
    bool pause_key = event->is_action_pressed(PAUSE_ACTION);
    bool cancel_key = event->is_action_pressed(CANCEL_ACTION);
    if (!pause_key && !cancel_key) return;
    SceneTree* tree = get_tree();
    if (showing && _page == END) return;
    if (_lobby_open()) {
        _close_online();
        if (tree) tree->set_input_as_handled();
        return;
    }
    if (!showing) {
        if (pause_key) {
            open_pause();
            if (tree) tree->set_input_as_handled();
        }
        return;
    }
    switch (_page) {
        case CALLINGS:
            Sfx::play_ui(CLICK, this, -6.0, 0.9);
            _show_page(TITLE);
            break;
        case SETTINGS:
        case CHEATS:
        case CREDITS:
            Sfx::play_ui(CLICK, this, -6.0, 0.9);
            _show_page(_home);
            break;
        case PAUSE:
            close();
            break;
        case CONFIRM:
            _show_page(_confirmation_return);
            break;
        default:
            break;
    }
    if (tree) tree->set_input_as_handled();
}

void GameMenu::_on_close_request() {
    SceneTree* tree = get_tree();
    if (!tree) return;
    if (showing && (_home == TITLE || _home == END)) {
        tree->quit();
        return;
    }
    open_pause();
    _confirm("LEAVE GAME?", _leave_text(), "Leave Game", [this] { _quit_saving(); });
}

void GameMenu::_confirm(const String& title, const String& body, const String& button,
                        std::function<void()> operation) {
    // A question asked from a question goes back where the first one would have.
    if (_page != CONFIRM) _confirmation_return = _page;
    _confirm_title->set_text(title);
    _confirm_body->set_text(body);
    _confirm_button->set_text(button);
    _confirmation_action = std::move(operation);
    _show_page(CONFIRM);
}

String GameMenu::_leave_text() const {
    if (_co_op_playing()) return "You will leave the expedition. Co-op runs are not saved.";
    String reason = SaveGame::unavailable_reason(get_parent());
    if (reason.empty()) return "Your expedition will be saved.\nContinue it from the title screen.";
    return reason + "\nProgress since your last checkpoint will be lost.";
}
