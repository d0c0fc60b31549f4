/*
 * Builds five skill buttons once, on first entering the tree, and then repaints them each frame
 * from what the player reports. The frame step first compares the player's calling with the one
 * last seen and swaps the icons, then hands each slot to the painting step, which relies on that
 * remembered calling. The slot records hold the last skill, wait and unlocked flag, so the
 * painting step can tell a real change from a steady state and start the unlock or shine animation
 * once. Clicks go the other way, straight to the player, which decides what happens.
 */
#include "game/ui/ability_bar.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/scene/tween.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "game/actors/player.h"
#include "game/ui/skill_button.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(AbilityBar)

const std::array<String, 5> AbilityBar::KEYS = {"Q", "E", "RMB", "R", "T"};

namespace {

const Color WHITE(1, 1, 1, 1);
constexpr float ICON_AT = 4.0f;
constexpr float SHINE_WIDTH = 7.0f;
// 18 degrees in radians, about 0.314.
constexpr double SHINE_TURN = 18.0 * 3.14159265358979323846 / 180.0;
constexpr float SHINE_ALPHA = 0.42f;
constexpr float BAR_INSET = 5.0f;
const Color COOLDOWN_TRACK(0x24 / 255.0f, 0x2b / 255.0f, 0x32 / 255.0f);
const Color COOLDOWN_FILL(0x8b / 255.0f, 0xc8 / 255.0f, 0xdf / 255.0f);

std::shared_ptr<StyleBoxFlat> flat(Color fill, int radius) {
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = fill;
    box->set_corner_radius_all(radius);
    return box;
}

}  // namespace

AbilityBar::AbilityBar() {
    set_name("AbilityBar");
    add_theme_constant_override("separation", 6);
    // Between the buttons the pointer reaches the world.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

// The guard keeps the buttons single: leaving the tree and entering it again must not add a second
// set.
void AbilityBar::_enter_tree() {
    HBoxContainer::_enter_tree();
    if (!_built) _build();
}

void AbilityBar::_build() {
    _built = true;
    // SLOTS, KEYS and the slot records share one index, so a reordering has to be made in both
    // tables alike.
    for (size_t i = 0; i < SLOTS.size(); ++i) _build_slot(_slots[i], i);
}

void AbilityBar::_build_slot(Slot& s, size_t index) {
    s.slot = SLOTS[index];
    auto* button = new SkillButton();
    button->set_name(fmt::format("Skill{}", KEYS[index]));
    button->set_custom_minimum_size(Vector2(BUTTON_SIZE, BUTTON_SIZE));
    button->set_clip_contents(true);
    button->set_focus_mode(FOCUS_NONE);
    button->set_default_cursor_shape(CURSOR_POINTING_HAND);
    auto idle = UiStyle::panel(Color(0.03f, 0.035f, 0.045f, 0.8f), UiStyle::TEXT.with_alpha(0.16f), 5);
    idle->shadow_size = 0;
    idle->set_content_margin_all(4);
    // The lit look is a copy, so its changes leave the idle box alone. Idle serves both normal and
    // disabled, which means a button that cannot be used now keeps its plain frame and does not
    // flicker between styles.
    auto lit = std::static_pointer_cast<StyleBoxFlat>(idle->duplicate());
    lit->bg_color = UiStyle::ACCENT.with_alpha(0.18f);
    lit->border_color = UiStyle::ACCENT.with_alpha(0.95f);
    lit->set_border_width_all(2);
    button->add_theme_stylebox_override("normal", idle);
    button->add_theme_stylebox_override("disabled", idle);
    for (const char* state : {"pressed", "focus", "hover"}) button->add_theme_stylebox_override(state, lit);
    add_child(button);
    s.button = button;

    s.icon = UiStyle::icon(nullptr, ICON_SIZE);
    s.icon->set_name("Icon");
    button->add_child(s.icon);
    s.icon->set_position(Vector2(ICON_AT, ICON_AT));
    s.icon->set_size(Vector2(ICON_SIZE, ICON_SIZE));
    // The pivot sits at the icon's centre so that the unlock animation scales it from the middle
    // and not from a corner.
    s.icon->set_pivot_offset(Vector2(ICON_SIZE, ICON_SIZE) / 2.0f);

    s.shine = new ColorRect();
    s.shine->set_name("Shine");
    s.shine->set_color(SHINE_COLOR);
    s.shine->set_mouse_filter(MOUSE_FILTER_IGNORE);
    button->add_child(s.shine);
    // The strip waits 12 pixels left of the button, where the button's clipping hides it. Turned
    // by 18 degrees, its 36 pixel height leans about 11 pixels sideways (36 × sin 18°), so the
    // start has to lie further out than that.
    s.shine->set_position(Vector2(SHINE_START, ICON_AT));
    s.shine->set_size(Vector2(SHINE_WIDTH, ICON_SIZE));
    s.shine->set_rotation(SHINE_TURN);

    s.key = UiStyle::label(KEYS[index], 9, UiStyle::TEXT);
    s.key->set_name("Key");
    s.key->add_theme_color_override("font_shadow_color", Color(0, 0, 0, 1));
    button->add_child(s.key);
    s.key->set_position(Vector2(2, 1));

    s.cooldown = new ProgressBar();
    s.cooldown->set_name("CooldownProgress");
    // The bar runs from 0 to 1, where 1 means the wait is over.
    s.cooldown->set_min(0.0);
    s.cooldown->set_max(1.0);
    s.cooldown->set_value(1.0);
    s.cooldown->set_show_percentage(false);
    s.cooldown->set_mouse_filter(MOUSE_FILTER_IGNORE);
    s.cooldown->add_theme_stylebox_override("background", flat(COOLDOWN_TRACK, 2));
    s.cooldown->add_theme_stylebox_override("fill", flat(COOLDOWN_FILL, 2));
    button->add_child(s.cooldown);
    s.cooldown->set_anchors_preset(PRESET_BOTTOM_WIDE);
    s.cooldown->set_offset(SIDE_LEFT, BAR_INSET);
    s.cooldown->set_offset(SIDE_RIGHT, -BAR_INSET);
    // With the bottom offset of -2 this leaves a strip 3 pixels high, 2 pixels above the button's
    // lower edge.
    s.cooldown->set_offset(SIDE_TOP, -5.0f);
    s.cooldown->set_offset(SIDE_BOTTOM, -2.0f);
    s.cooldown->hide();

    // The player's slot number is captured by value; it is the value from SLOTS, not the button's
    // position in the row.
    const int64_t slot = s.slot;
    button->pressed.connect(
        [this, slot] {
            // The player decides: nothing while it cannot act, arming first for an aimed skill.
            if (Player* p = player.get()) p->activate_ability(slot);
        },
        this);
}

// An empty skill, a skill without an icon cut or a sheet that does not load all clear the texture.
// The region is read only when a sheet was loaded, which in turn needs a cut.
void AbilityBar::_set_icon(Slot& s, const StringName& skill) {
    const std::optional<PlayerClass::IconCut> cut =
        skill.empty() ? std::nullopt : PlayerClass::skill_icon(skill);
    std::shared_ptr<Texture2D> sheet = cut ? ResourceLoader::load<Texture2D>(cut->sheet) : nullptr;
    s.icon->set_texture(sheet ? std::make_shared<AtlasTexture>(sheet, cut->region) : nullptr);
}

void AbilityBar::_process(double /*delta*/) {
    const Player* p = player.get();
    // Without a player the buttons are hidden but the slot records stay, so the next player is
    // compared with what was last shown.
    if (!p || !_built) {
        for (Slot& s : _slots)
            if (s.button) s.button->hide();
        return;
    }
    const StringName role = p->skill_role();
    if (role != _role_seen) {
        // Another calling: every icon is that calling's, or none while its slot is still locked.
        _role_seen = role;
        for (Slot& s : _slots)
            _set_icon(s, p->skill_unlocked(s.slot) ? PlayerClass::skill(role, s.slot) : StringName());
    }
    // Runs after the calling is updated, because _show looks the skill up by _role_seen.
    for (size_t i = 0; i < _slots.size(); ++i) _show(_slots[i], i, *p);
    // Set after the whole row is painted, so all five slots count as first-frame slots.
    _first_frame_done = true;
}

void AbilityBar::_show(Slot& s, size_t index, const Player& p) {
    const StringName skill = PlayerClass::skill(_role_seen, s.slot);
    // A calling with no skill in this slot shows no button there.
    s.button->set_visible(!skill.empty());
    const bool unlocked = p.skill_unlocked(s.slot);
    const double cooldown = p.skill_cooldown(s.slot);
    const bool changed = skill != s.skill;
    // A different skill brings its own wait. Taking that wait as already seen stops the old
    // skill's countdown from being compared with the new one's.
    if (changed) {
        s.skill = skill;
        s.cooldown_seen = cooldown;
    }
    // A slot open from the first frame (a resumed run) gets its icon without the show.
    const bool just_unlocked = unlocked && _first_frame_done && !s.unlocked;
    if (just_unlocked) {
        _set_icon(s, skill);
        _play_unlock(s);
    } else if (unlocked && !s.icon->get_texture()) {
        _set_icon(s, skill);
    }
    s.icon->set_self_modulate(WHITE);
    // The flag is written while the first frame is painted and when a slot opens later. It is not
    // cleared after that, so a slot plays its unlock animation at most once.
    if (!_first_frame_done || just_unlocked) s.unlocked = unlocked;

    const String& key = KEYS[index];
    const int level = PlayerClass::unlock_level(s.slot);
    // An open slot shows just its key; a locked R that opens at level 6 would read "R LV6".
    s.key->set_text(unlocked ? key : String(fmt::format("{} LV{}", key, level)));
    const PlayerClass::SkillInfo* info = PlayerClass::SKILL_INFO.find(skill);
    String tip =
        fmt::format("{} \u00b7 {}\n{}", key, info ? info->name : String(), info ? info->text : String());
    if (!unlocked) tip = fmt::format("Opens at level {}.\n", level) + tip;
    s.button->tooltip_text = tip;

    s.cooldown->set_visible(unlocked && cooldown > 0.0);
    const double full = p.skill_duration(s.slot);
    // The bar fills as the wait runs down: 3 seconds left of 12 gives 1 - 3/12 = 0.75. A duration
    // of zero would divide by zero and counts as full instead, and the clamp covers a wait longer
    // than the stated duration.
    s.cooldown->set_value(full > 0.0 ? std::clamp(1.0 - cooldown / full, 0.0, 1.0) : 1.0);
    // Ready again: only when the wait ran out, never when the slot merely holds another skill now.
    if (!changed && s.cooldown_seen > 0.0 && cooldown <= 0.0 && unlocked) _play_shine(s);
    // Stored only after the shine test above, which needs the previous frame's value to see the
    // wait reach zero.
    s.cooldown_seen = cooldown;

    s.button->set_disabled(p.dead || p.is_controls_locked() || p.is_busy() || !p.skill_ready(s.slot));
    // Written each frame, so animations must leave the button's modulate alone; the unlock flash
    // uses self_modulate for that reason.
    s.button->set_modulate(p.skill_armed(s.slot) ? ARMED_TINT : WHITE);
}

void AbilityBar::_play_unlock(Slot& s) {
    ++s.unlocks;
    // A running animation is stopped first, or two tweens would write the same scale and colour.
    if (s.unlock_tween) s.unlock_tween->kill();
    // The pivot is taken from the button's present size at each start, so the pop stays centred
    // after a change of layout.
    s.button->set_pivot_offset(s.button->get_size() / 2.0f);
    s.button->set_scale(Vector2(0.72f, 0.72f));
    s.icon->set_scale(Vector2(0.4f, 0.4f));
    s.icon->set_modulate(Color(1, 1, 1, 0));
    s.unlock_tween = s.button->create_tween();
    if (!s.unlock_tween) return;
    Tween& t = *s.unlock_tween;
    t.set_parallel(true);
    t.tween_property(s.button, "scale", Vector2(1, 1), 0.34)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    t.tween_property(s.icon, "scale", Vector2(1, 1), 0.38)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    t.tween_property(s.icon, "modulate", WHITE, 0.2);
    t.tween_property(s.button, "self_modulate", UNLOCK_TINT, 0.12);
    // Starts a second step once the longest tweener of the first has ended. The tint is reached at
    // 0.12 s, holds until the icon's growth ends at 0.38 s and then fades over 0.45 s, about 0.83
    // s in all.
    t.chain();
    t.tween_property(s.button, "self_modulate", WHITE, 0.45);
}

void AbilityBar::_play_shine(Slot& s) {
    ++s.shines;
    if (s.shine_tween) s.shine_tween->kill();
    s.shine->set_position(Vector2(SHINE_START, ICON_AT));
    // At rest the strip's colour has zero alpha. The sweep raises it to 0.42 and fades it back
    // while the strip crosses to 12 pixels beyond the right edge.
    s.shine->set_color(SHINE_COLOR.with_alpha(SHINE_ALPHA));
    s.shine_tween = s.shine->create_tween();
    if (!s.shine_tween) return;
    s.shine_tween->set_parallel(true);
    s.shine_tween
        ->tween_property(s.shine, "position", Vector2(BUTTON_SIZE - SHINE_START, ICON_AT), SHINE_SECONDS)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_OUT);
    s.shine_tween->tween_property(s.shine, "color", SHINE_COLOR, SHINE_SECONDS);
}
