// The menu layer's pause page in its solo and co-op forms, and the solo run's cheats page.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "game/actors/player.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/ui/ui_style.h"
#include "game/world/profile_tracker.h"
#include "game/world/survival.h"

namespace {

constexpr float SKIP_WIDTH = 300.0f;
constexpr float NIGHT_SLIDER_WIDTH = 420.0f;

// Adds a row that keeps its natural width and sits centred in the page instead of stretching
// across it.
HBoxContainer* button_row(VBoxContainer* page) {
    auto* row = new HBoxContainer();
    row->add_theme_constant_override("separation", 10);
    row->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    page->add_child(row);
    return row;
}

}  // namespace

// Runs once, while the layer builds its pages. The buttons stand in the order they are added here,
// and each confirmation passes its own operation to _confirm, which holds it until the player
// agrees.
void GameMenu::_build_pause() {
    VBoxContainer* page = _column(PAUSE);
    page->set_name("Pause");
    page->add_child(_heading("PAUSED", UiStyle::TEXT));
    _action(page, "Resume", [this] { close(); });
    // A co-op run is always a freshly loaded world, so the form chosen now holds for the layer's life.
    bool co_op = _co_op_playing();
    if (co_op)
        page->add_child(_centred(
            UiStyle::label("The expedition continues while this menu is open.", 14, UiStyle::MUTED)));
    _action(page, "Settings", [this] { _show_page(SETTINGS); });
    if (co_op) {
        _action(page, "Leave Game", [this] {
            _confirm("LEAVE GAME?", _leave_text(), "Leave Game", [this] {
                // The session is looked up when the player confirms, not when the page is built,
                // and it may be gone by then.
                if (Session* session = Services::session(get_tree())) session->disconnect_session();
            });
        });
    } else {
        _action(page, "Restart expedition", [this] {
            _confirm("START OVER?",
                     "Begin again on night 1 with your current calling.\nYour next save will replace the "
                     "saved expedition.",
                     "Restart expedition", [this] { _restart(); });
        });
        _action(page, "Leave Game",
                [this] { _confirm("LEAVE GAME?", _leave_text(), "Leave Game", [this] { _save_run(); }); });
    }
    // Made in both forms, because open_pause writes the reason saving is unavailable here without
    // checking for null.
    _pause_status = _centred(UiStyle::label("", 14, UiStyle::MUTED));
    page->add_child(_pause_status);
    if (!co_op) _action(page, "Cheats", [this] { _open_cheats(); });
}

// Each button only calls a cheat method; the answer comes back through _cheat_said on the status
// line at the bottom. The slider and the skip button work as a pair: the slider picks the night
// and the button names it.
void GameMenu::_build_cheats() {
    VBoxContainer* page = _column(CHEATS);
    page->set_name("Cheats");
    page->add_child(_heading("CHEATS", UiStyle::TEXT));
    page->add_child(_centred(UiStyle::label(
        "An expedition that uses cheats earns no survival points and records no win.", 14, UiStyle::MUTED)));

    page->add_child(_centred(UiStyle::label("RESOURCES", 13, UiStyle::MUTED)));
    HBoxContainer* materials = button_row(page);
    // The material is captured by value, so each button keeps its own after the loop has moved on.
    for (const StringName& material : Items::MATERIALS)
        _action(materials, fmt::format("+{} {}", CHEAT_MATERIALS, Items::display_name(material)),
                [this, material] { _cheat_material(material); });

    page->add_child(_centred(UiStyle::label("LEVEL", 13, UiStyle::MUTED)));
    HBoxContainer* levels = button_row(page);
    for (int64_t step : CHEAT_LEVELS)
        _action(levels, fmt::format("+{} level{}", step, step == 1 ? "" : "s"),
                [this, step] { _cheat_levels(step); });
    // The top level serves as the step here; _cheat_levels caps the sum, so any starting level
    // ends at the top.
    _action(levels, "Max level", [this] { _cheat_levels(Player::MAX_LEVEL); });

    page->add_child(_centred(UiStyle::label("NIGHTS", 13, UiStyle::MUTED)));
    HBoxContainer* nights = button_row(page);
    _action(nights, "Next night", [this] { _cheat_next_night(); });
    _action(nights, "Spawn Nightmare", [this] { _cheat_nightmare(); });
    _action(nights, "Bring aubrel", [this] { _cheat_aubrel(); });

    _night_slider = new HSlider();
    _night_slider->set_name("NightSlider");
    _night_slider->set_min(1.0);
    // The range of 1 to NIGHTS in whole steps is what keeps _cheat_skip from asking for a night
    // outside the run.
    _night_slider->set_max(static_cast<double>(Survival::NIGHTS));
    _night_slider->set_step(1.0);
    _night_slider->set_value(1.0);
    _night_slider->set_custom_minimum_size(Vector2(NIGHT_SLIDER_WIDTH, 0.0f));
    _night_slider->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    page->add_child(_night_slider);
    _skip_button = _action(page, "Skip to night 1", [this] { _cheat_skip(); });
    // The least width keeps the button steady while the numbers in its text change.
    _skip_button->set_custom_minimum_size(Vector2(SKIP_WIDTH, 0.0f));
    // Connected only after the skip button exists, since the handler writes to that button without
    // a check.
    _night_slider->value_changed.connect([this](double value) { _on_night_slider(value); }, this);

    _cheat_status = _centred(UiStyle::label("", 14, UiStyle::GOOD));
    page->add_child(_cheat_status);
    _action(page, "Back", [this] { _show_page(_home); });
}

// Clears the answer left from the last visit and starts the slider at the current night. Without a
// clock the slider stays where it was.
void GameMenu::_open_cheats() {
    _cheat_status->set_text(String());
    if (Survival* clock = _survival.get()) _night_slider->set_value(static_cast<double>(clock->night));
    _show_page(CHEATS);
}

// The count includes the chosen night itself, so the last night reads as 1 remaining.
void GameMenu::_on_night_slider(double value) {
    auto night = static_cast<int64_t>(std::lround(value));
    _skip_button->set_text(
        fmt::format("Skip to night {}  ({} remain)", night, Survival::NIGHTS - night + 1));
}

// Gives null when there is no parent or no player in it; the cheats that need a player then return
// before they flag the run.
Player* GameMenu::_player() const {
    Node* world = get_parent();
    return world ? world->get_node_as<Player>("Entities/Player") : nullptr;
}

// Called after a cheat's early returns, so one that is refused leaves the run unflagged.
void GameMenu::_flag_cheated() {
    Node* world = get_parent();
    if (auto* tracker = world ? world->get_node_as<ProfileTracker>("ProfileTracker") : nullptr)
        tracker->cheated = true;
}

// Called after the cheat has acted, so the slider follows a night that the cheat has just moved.
void GameMenu::_cheat_said(const String& text) {
    _cheat_status->set_text(text);
    if (Survival* clock = _survival.get()) _night_slider->set_value(static_cast<double>(clock->night));
}

void GameMenu::_cheat_material(const StringName& material) {
    Player* player = _player();
    if (!player) return;
    _flag_cheated();
    player->inventory->add(material, CHEAT_MATERIALS);
    // Counted after the addition, so the line tells the new total and not the amount added.
    _cheat_said(fmt::format("{} {} in your pack.", player->inventory->count(material),
                            Items::display_name(material)));
}

void GameMenu::_cheat_levels(int64_t step) {
    Player* player = _player();
    if (!player) return;
    _flag_cheated();
    // Experience is compared as a running total: what is missing is the target level's threshold
    // less what the player already has. At or past that threshold nothing is added, and the level
    // is still reported.
    int64_t target = std::min(player->level + step, Player::MAX_LEVEL);
    int64_t needed = Player::experience_for(target) - player->experience;
    if (needed > 0) {
        // The gain multiplies by the boon share again, so dividing first and rounding up lands on the
        // target's threshold, never below it.
        double share = 1.0 + player->boon_stats.experience;
        // With 100 needed and a share of 1.5, 67 is passed on, which grows to 100.5 and reaches
        // the threshold. Rounding down to 66 would give 99 and miss the level.
        player->add_experience(static_cast<int64_t>(std::ceil(static_cast<double>(needed) / share)));
    }
    _cheat_said(fmt::format("Level {}.", player->level));
}

void GameMenu::_cheat_next_night() {
    // Without a night clock there is no night to move, and nothing is said.
    Survival* clock = _survival.get();
    if (!clock) return;
    // The last night is refused as well, so skip_to is never asked here for a night past NIGHTS.
    if (clock->aubrel() || clock->night >= Survival::NIGHTS) {
        _cheat_said("No night follows this one.");
        return;
    }
    _flag_cheated();
    clock->skip_to(clock->night + 1);
    // This cheat leaves the menu open, so its answer can be read; the night is taken from the
    // clock after the skip.
    _cheat_said(fmt::format("Night {} of {}.", clock->night, Survival::NIGHTS));
}

void GameMenu::_cheat_nightmare() {
    _cheat_closing("No Nightmare comes after aubrel.", [](Survival& clock) { clock.summon_nightmare(); });
}

void GameMenu::_cheat_aubrel() {
    _cheat_closing("Aubrel has already come.", [](Survival& clock) { clock.break_aubrel(); });
}

// A refusal is shown on the status line with the menu still open and the run unflagged. Otherwise
// the run is flagged, the menu closes and only then does the act run, within this call.
void GameMenu::_cheat_closing(const char* refusal, const std::function<void(Survival&)>& act) {
    ObjectRef<Survival> clock = _survival;
    if (!clock.get()) return;
    if (clock.get()->aubrel()) {
        _cheat_said(refusal);
        return;
    }
    _flag_cheated();
    // The menu closes first, so the clock's call plays out in a running game.
    close();
    // The clock is fetched again because close() emits a signal, and whatever listens to it runs
    // before this line.
    if (Survival* c = clock.get()) act(*c);
}

// Returns without a word when there is no clock or aubrel has come. Unlike the cheats that go
// through _cheat_closing, it moves the clock first and closes the menu afterwards.
void GameMenu::_cheat_skip() {
    Survival* clock = _survival.get();
    if (!clock || clock->aubrel()) return;
    _flag_cheated();
    clock->skip_to(static_cast<int64_t>(std::lround(_night_slider->get_value())));
    close();
}
