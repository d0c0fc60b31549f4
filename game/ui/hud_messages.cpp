// The HUD's message layer: the one toast slot with the notices shown in it, the skill announcement and
// the chapter card that opens a run.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/clock.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/timer.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/audio/sfx.h"
#include "game/building/night_watch.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/props/grave_cross.h"
#include "game/services/services.h"
#include "game/ui/fire_gauge.h"
#include "game/ui/hud.h"
#include "game/ui/night_panel.h"
#include "game/ui/ui_style.h"
#include "game/world/survival.h"

namespace {

// The colour the toast's tint settles to. A label multiplied by white shows its own theme colour
// unchanged.
const Color WHITE(1, 1, 1, 1);
const StringName UNLOCK{"unlock"};
const StringName ENTITY{"entity"};
constexpr double CUE_DB = -4.0;

// Offsets from the screen's centre line, negative meaning above it. On a screen 1080 high the
// centre is 540, so the toast spans 345 to 385.
constexpr float TOAST_WIDTH = 800.0f;
constexpr float TOAST_TOP = -195.0f;
constexpr float TOAST_BOTTOM = -155.0f;
// On a screen too short for both, the toast keeps this far below the Entity's warning.
constexpr float TOAST_CLEARANCE = 8.0f;
// Unlike the toast's offsets, the card's top and bottom are handed on as they stand, so its
// 70-pixel band does not move with the screen's height.
constexpr float CARD_WIDTH = 600.0f;
constexpr float CARD_TOP = 160.0f;
constexpr float CARD_BOTTOM = 230.0f;

// Works on its own copy, one byte at a time. The cast to unsigned char matters: std::toupper is
// undefined for a negative char, which a byte of an accented letter can be.
String upper(String text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

String candles_line() {
    return fmt::format("Companions can light {} candles at your cross to bring you back.", GraveCross::CANDLES);
}

// Without a session service the run counts as solo.
bool coop_run(const SceneTree* tree) {
    const Session* session = Services::session(tree);
    return session && session->playing;
}

}  // namespace

// Builds the label once. The early return also keeps a second call from connecting _place_toast to
// the viewport again. The label starts transparent and stays in the tree between notices;
// _show_toast_now only changes its text, tint and scale.
void Hud::_make_toast_label() {
    if (_toast) return;
    _toast = UiStyle::label(String(), 23, UiStyle::TEXT);
    _toast->set_name("Toast");
    _toast->add_theme_font_override("font", UiStyle::HEADING_FONT());
    _toast->add_theme_constant_override("shadow_offset_x", 2);
    _toast->add_theme_constant_override("shadow_offset_y", 2);
    _toast->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    // A second line grows downward, away from the warning and the banner above it.
    _toast->set_vertical_alignment(VERTICAL_ALIGNMENT_TOP);
    _toast->set_autowrap_mode(Label::AUTOWRAP_WORD);
    _toast->set_modulate(Color(1, 1, 1, 0));
    _toast->set_process_mode(PROCESS_MODE_ALWAYS);
    _holder()->add_child(_toast);
    _place_toast();
    if (SceneTree* tree = get_tree())
        if (Viewport* screen = tree->get_root_viewport()) screen->size_changed.connect(this, &Hud::_place_toast);
}

// Runs once when the label is made and again on every change of viewport size. With no viewport
// the centre counts as 0, which makes the first candidate for the top -195.
void Hud::_place_toast() {
    if (!_toast) return;
    const SceneTree* tree = get_tree();
    const Viewport* screen = tree ? tree->get_root_viewport() : nullptr;
    const float centre = screen ? screen->get_visible_rect().size.y / 2.0f : 0.0f;
    // Above the centre where the screen is tall enough; below the Entity's warning where it is not, since
    // the warning and the first notice of a hunt come together.
    const float top = std::max(centre + TOAST_TOP, WARNING_BOTTOM + TOAST_CLEARANCE);
    // The bottom follows whichever top won, so the toast keeps its 40 pixels of height: -155 minus
    // -195.
    _centre_across(_toast, TOAST_WIDTH, top, top + (TOAST_BOTTOM - TOAST_TOP));
}

// The way in for the notices here. Until the chapter card's deadline has passed, a notice waits on
// a timer instead of covering the card; from the deadline on it shows at once. With a deadline of
// 7000 and a clock at 5500, the wait is 1.5 seconds. A notice that has to wait is dropped if the
// HUD is outside the tree.
void Hud::show_toast(const String& title, const String& subtitle) {
    const uint64_t now = Clock::get_ticks_msec();
    if (now < _chapter_deadline) {
        SceneTree* tree = get_tree();
        if (!tree) return;
        // The postponed toast keeps its place in line: timers due together fire in the order they began.
        std::shared_ptr<SceneTreeTimer> wait = tree->create_timer(
            static_cast<double>(_chapter_deadline - now) / 1000.0, true, false, true);
        // The callback holds its own copies of both strings, since the caller's may be gone when
        // the timer fires, and looks the HUD up through a reference that turns null if it is freed
        // meanwhile.
        ObjectRef<Hud> self(this);
        wait->timeout.connect(
            [self, title, subtitle] {
                if (Hud* hud = self.get()) hud->_show_toast_now(title, subtitle);
            },
            this);
        return;
    }
    _show_toast_now(title, subtitle);
}

// There is no queue at this point: a new notice takes the slot at once, whatever the old one had
// left to run.
void Hud::_show_toast_now(const String& title, const String& subtitle) {
    if (!_toast) return;
    _toast->set_text(subtitle.empty() ? title : title + "\n" + subtitle);
    // The old tween must stop first, or its closing fade would go on pulling down the alpha of the
    // new notice.
    if (_toast_tween) _toast_tween->kill();
    // Scaling works about the pivot, so with the pivot in the middle the toast shrinks from 1.3
    // evenly towards its centre.
    _toast->set_pivot_offset(_toast->get_size() / 2.0f);
    _toast->set_scale(Vector2(1.3f, 1.3f));
    _toast->set_modulate(TOAST_TINT);
    _toast_tween = _toast->create_tween();
    if (!_toast_tween) return;
    // Tint and scale run together and the longer sets the length of the step: 0.6 seconds in, 2.8
    // held, 1.0 fading out, 4.4 in total.
    _toast_tween->tween_property(_toast, "modulate", WHITE, 0.5);
    _toast_tween->parallel()
        ->tween_property(_toast, "scale", Vector2(1, 1), 0.6)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    _toast_tween->tween_interval(2.8);
    _toast_tween->tween_property(_toast, "modulate:a", 0.0, 1.0);
}

// Only exactly 1 drops the plural: 1 gives "+1 SURVIVAL POINT", 3 gives "+3 SURVIVAL POINTS". The
// sound plays at once, even when show_toast postpones the text.
void Hud::show_points(int64_t points, int64_t level) {
    show_toast(fmt::format("+{} SURVIVAL POINT{}", points, points == 1 ? "" : "S"),
               fmt::format("Level {} reached. Spend them on your calling's survival pass.", level));
    Sfx::play_ui(UNLOCK, this, CUE_DB);
}

// Shows the card once for this HUD; later calls return at the flag. The card must be built and
// laid out before the pivot is taken from its size.
void Hud::show_chapter() {
    if (_chapter_shown) return;
    _chapter_shown = true;
    _build_chapter_card();
    _card->set_pivot_offset(_card->get_size() / 2.0f);
    _card->set_modulate(Color(1, 1, 1, 0));
    _card->set_scale(Vector2(1.06f, 1.06f));
    // From here until this tick show_toast postpones its notices.
    _chapter_deadline = Clock::get_ticks_msec() + CHAPTER_HOLD_MS;
    if (_card_tween) _card_tween->kill();
    _card_tween = _card->create_tween();
    if (!_card_tween) return;
    _card_tween->set_ignore_time_scale(true);
    // The run opens beside the fire, whose gauge would stand in the card's lines: it gives way while the
    // card shows.
    ObjectRef<FireGauge> gauge = fire_gauge;
    // Reads the gauge's tint afresh on each step and replaces only the alpha, so its colour is
    // kept. The reference lets the tween run on harmlessly if the gauge is freed or there was
    // none.
    auto gauge_alpha = [gauge](const Variant& alpha) {
        if (FireGauge* shown = gauge.get()) {
            Color tint = shown->get_modulate();
            tint.a = alpha.to_float();
            shown->set_modulate(tint);
        }
    };
    // The steps add up to 5.6 seconds: 0.6 of waiting, 2.0 for the slowest of the three parallel
    // tweens, 1.6 of holding and 1.4 of fading. The card is fully opaque from 1.6 to 4.2.
    _card_tween->tween_interval(0.6);
    _card_tween->tween_property(_card, "modulate:a", 1.0, 1.0);
    _card_tween->parallel()
        ->tween_property(_card, "scale", Vector2(1, 1), 2.0)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_OUT);
    _card_tween->parallel()->tween_method(gauge_alpha, 1.0, 0.0, 1.0);
    _card_tween->tween_interval(1.6);
    _card_tween->tween_property(_card, "modulate:a", 0.0, 1.4);
    // Brings the gauge back as the card goes. It ends at alpha 1, whatever it had before the card.
    _card_tween->parallel()->tween_method(gauge_alpha, 0.0, 1.0, 1.4);
}

void Hud::_build_chapter_card() {
    auto* card = new VBoxContainer();
    card->set_name("ChapterCard");
    card->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    card->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    // The card opens the run behind the title's last page and a pause alike.
    card->set_process_mode(PROCESS_MODE_ALWAYS);
    Label* line = UiStyle::label(CHAPTER_LINE, 12, NIGHTMARE_ACCENT);
    line->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    card->add_child(line);
    Label* title = UiStyle::label(CHAPTER_TITLE, 34, UiStyle::TEXT);
    title->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    title->add_theme_constant_override("shadow_offset_x", 3);
    title->add_theme_constant_override("shadow_offset_y", 3);
    card->add_child(title);
    // Directly in the HUD, so the layout's fade-in leaves it alone.
    add_child(card);
    _centre_across(card, CARD_WIDTH, CARD_TOP, CARD_BOTTOM);
    // Lays the card out now rather than later, because show_chapter reads its size for the pivot
    // right after this returns.
    card->update_layout();
    _card = card;
}

// Compares the player's level with the one seen last time. While _level_seen is 0 the level is
// only recorded, so the first look announces nothing. A rise of one or two levels is announced; a
// larger jump or a drop is recorded in silence. From 4 to 6 the unlocks of levels 5 and 6 count;
// from 4 to 7 none do.
void Hud::_announce_skills() {
    const Player* player = _player.get();
    if (!player) return;
    const int64_t reached = player->level;
    if (_level_seen > 0 && reached > _level_seen && reached - _level_seen <= 2) {
        for (const PlayerClass::Unlock& unlock : PlayerClass::UNLOCKS) {
            // The old level is excluded and the new one included, so an unlock already passed is
            // not announced again.
            if (unlock.level <= _level_seen || unlock.level > reached) continue;
            const StringName skill = PlayerClass::skill(player->skill_role(), unlock.slot);
            const PlayerClass::SkillInfo* info = PlayerClass::SKILL_INFO.find(skill);
            if (!info) continue;
            show_toast(fmt::format("NEW SKILL: {}", upper(info->name)),
                       fmt::format("Press {} to use it.", PlayerClass::SLOT_KEYS[static_cast<size_t>(unlock.slot)]));
            Sfx::play_ui(UNLOCK, this, CUE_DB);
        }
    }
    _level_seen = reached;
}

// The title depends on whether a NightWatch stands, the subtitle on the night itself.
void Hud::_on_night_began(int64_t /*night*/) {
    const Survival* clock = _clock.get();
    if (!clock) return;
    const int64_t left = clock->nights_remaining();
    const String title = NightWatch::standing(get_tree()) ? NightPanel::remaining_text(left)
                                                           : String("THE NIGHT BEGINS AGAIN");
    String subtitle;
    // The last night outranks the Nightmare: with one night left, its line shows even if a
    // Nightmare rises too.
    if (left == 1) subtitle = "The last night. Hold on.";
    else if (clock->nightmare_tonight || _in_nightmare()) subtitle = "The dawn broke apart. The Nightmare rises.";
    else subtitle = "The dawn broke apart, and the dark closed in again.";
    show_toast(title, subtitle);
}

// Stays silent only when the clock exists and aubrel() holds; with no clock the notice still
// shows.
void Hud::_on_extinguished() {
    const Survival* clock = _clock.get();
    if (clock && clock->aubrel()) return;
    show_toast("THE FIRE IS OUT", "Feed it wood. If a Nightmare finds it dark, the Entity will come for you.");
}

// The cause of death picks the title. In co-op both cases explain the candles; alone, only a death
// to the Entity gets a second line.
void Hud::_on_died_notice() {
    const Player* player = _player.get();
    if (!player) return;
    const bool coop = coop_run(get_tree());
    if (player->killed_by == ENTITY)
        show_toast("THE ENTITY TOOK YOU", coop ? candles_line() : String("You strayed too far from the fire."));
    else
        show_toast("YOU HAVE FALLEN", coop ? candles_line() : String());
}

// A fire that is out comes first, even if the Entity is merciful. If there is no Entity, or its
// fire is not a Campfire, that case is passed over, and without an Entity the last text is used.
void Hud::_entity_notice() {
    const TheEntity* entity = _entity.get();
    const auto* fire = entity ? dynamic_cast<const Campfire*>(entity->fire.get()) : nullptr;
    if (fire && fire->out)
        show_toast("NOTHING HOLDS IT BACK", "The fire is out, and the Entity is coming. Feed it wood, now.");
    else if (entity && entity->is_merciful())
        show_toast("THE ENTITY IS WATCHING", "Return to the campfire. This time it only hunts. Next time it kills.");
    else
        show_toast("THE ENTITY IS WATCHING", "Return to the campfire. It cannot follow you into the light.");
}
