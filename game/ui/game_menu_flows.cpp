// The menu layer's run flows: the title and the end page, and the ways out of the current world.
#include <fmt/format.h>

#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"
#include "game/ui/game_menu.h"
#include "game/ui/ui_style.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/world.h"

void GameMenu::show_title() {
    _home = TITLE;
    if (SaveGame::has_save()) {
        StringName role = PlayerClass::canonical(SaveGame::summary().get("role").to_string_name());
        if (PlayerClass::DATA.has(role)) _hall->calling = role;
    }
    const Session* session = Services::session(get_tree());
    _title_status->set_text(session ? session->status : String());
    _open();
    _shade->set_color(Color(0, 0, 0, SHADE_ALPHA));
    _show_page(TITLE);
}

void GameMenu::show_end(bool won, const String& reason, Survival* survival) {
    bool active = _session_active();
    _load_checkpoint->set_visible(!active && !won && SaveGame::has_save());
    _end_title->set_text(won ? "AUBREL" : "THE NIGHT IS LOST");
    _end_title->add_theme_color_override("font_color", won ? UiStyle::ACCENT : UiStyle::DANGER);
    _keep_playing->set_visible(won);
    _again->set_text(won ? "New expedition" : "Try again");
    _end_reason->set_text(reason);
    int64_t night = survival ? survival->night : 1;
    int64_t survived = won ? night : night - 1;
    int64_t defeated = survival ? survival->nightmares_defeated : 0;
    _end_record->set_text(fmt::format("Nights survived: {} of {}   /   Nightmares defeated: {}", survived,
                                      Survival::NIGHTS, defeated));
    _home = END;
    if (!showing) _open();
    _show_page(END);
    _shade->set_color(Color(0, 0, 0, END_SHADE_ALPHA));
    run_ended.emit(won);
}

void GameMenu::_begin(const StringName& calling) {
    auto start = [this, calling] {
        class_chosen.emit(calling);
        close();
    };
    if (SaveGame::has_save())
        _confirm("A NEW EXPEDITION?", "Starting a new expedition replaces your saved journey.", "Begin",
                 start);
    else
        start();
}

void GameMenu::_continue_run() {
    if (_session_active()) return;
    if (SaveGame::request_continue(get_tree()) == OK) return;
    String message = SaveGame::last_error.empty() ? String(CONTINUE_FAILED) : SaveGame::last_error;
    if (_home == END)
        _end_reason->set_text(message);
    else
        _title_status->set_text(message);
}

void GameMenu::_reload_world(bool skip_title) {
    SceneTree* tree = get_tree();
    if (!tree) return;
    if (Session* session = Services::session(tree); session && session->active) {
        // The session brings everyone back to the title.
        session->disconnect_session();
        return;
    }
    // This world is on its way out: leaving has already decided whether it is saved, and the Nightmare
    // lifted below must not let its autosave write the run in its last frame.
    if (Node* world = get_parent())
        if (Node* saves = world->get_node("SaveGame")) saves->set_process(false);
    tree->set_pause(false);
    tree->set_time_scale(1.0);
    if (DimensionManager* realms = Services::dimension_manager(tree)) {
        realms->nightmare_locked = false;
        realms->set_realm(DimensionManager::FOREST);
    }
    if (skip_title) {
        World::set_flag(tree, World::SKIP_TITLE);
    } else {
        World::remove_flag(tree, World::SKIP_TITLE);
        World::remove_flag(tree, World::LOAD_RUN);
    }
    // Refused only for a tree whose scene was not made from a registered file, which the game's never is;
    // then nothing restarts.
    (void)tree->reload_current_scene();
}

void GameMenu::_restart() {
    _reload_world(true);
}

void GameMenu::_return_to_title() {
    _reload_world(false);
}

void GameMenu::_quit_saving() {
    SceneTree* tree = get_tree();
    if (!tree) return;
    if (!_co_op_playing() && SaveGame::unavailable_reason(get_parent()).empty() &&
        !_save_or_ask([this] {
            if (SceneTree* t = get_tree()) t->quit();
        }))
        return;
    tree->quit();
}

void GameMenu::_save_run() {
    // A refusal was already told in the leave text: the run is left unsaved, with no second question.
    if (SaveGame::unavailable_reason(get_parent()).empty() && !_save_or_ask([this] { _return_to_title(); }))
        return;
    _return_to_title();
}

bool GameMenu::_save_or_ask(std::function<void()> leave) {
    if (SaveGame::save_world(get_parent()) == OK) return true;
    // Leaving over a failed save would lose the run without a word: say why, and let the player choose
    // between leaving anyway and staying.
    _pause_status->set_text(SaveGame::last_error);
    _pause_status->add_theme_color_override("font_color", UiStyle::DANGER);
    _confirmation_return = PAUSE;
    _confirm("THE SAVE FAILED",
             fmt::format("{}\nLeave anyway, and lose progress since your last checkpoint?", SaveGame::last_error),
             "Leave without saving", std::move(leave));
    return false;
}

void GameMenu::_set_locked(bool locked) {
    if (auto* player = get_parent() ? get_parent()->get_node_as<Player>("Entities/Player") : nullptr)
        player->set_controls_locked(locked);
}
