#pragma once

#include <array>
#include <memory>

#include "engine/core/string_name.h"
#include "engine/ui/box_container.h"
#include "game/items/player_class.h"
#include "game/ui/slot_view.h"

class ColorRect;
class Label;
class Player;
class ProgressBar;
class SkillButton;
class TextureRect;
class Tween;

// The local player's five skill buttons above the hotbar: each shows the skill's icon, its key, the level
// at which a locked slot opens, the wait before it can be used again and a warm tint while it is armed;
// clicking one uses the skill. Everything is read from the player each frame; the bar keeps only what it
// needs to notice a change (a slot opening, a wait ending, another calling).
class AbilityBar : public HBoxContainer {
    QCLASS(AbilityBar, HBoxContainer)
public:
    static constexpr std::array<int, 5> SLOTS = {PlayerClass::Q, PlayerClass::E, PlayerClass::RIGHT_CLICK,
                                                 PlayerClass::R, PlayerClass::T};
    static const std::array<String, 5> KEYS;
    static constexpr float BUTTON_SIZE = SlotView::SIZE - 6.0f;
    static constexpr float ICON_SIZE = 36.0f;
    static constexpr Color ARMED_TINT{1.25f, 1.08f, 0.75f};
    static constexpr Color UNLOCK_TINT{1.35f, 1.18f, 0.82f};
    static constexpr Color SHINE_COLOR{1.0f, 0.94f, 0.72f, 0.0f};
    static constexpr float SHINE_START = -12.0f;
    static constexpr double SHINE_SECONDS = 0.42;

    AbilityBar();

    // The player whose skills are shown; nothing shows while it is unset.
    ObjectRef<Player> player;

    // ---- read by tests ----
    SkillButton* get_button(int index) const { return _slots[static_cast<size_t>(index)].button; }
    TextureRect* get_icon(int index) const { return _slots[static_cast<size_t>(index)].icon; }
    ColorRect* get_shine(int index) const { return _slots[static_cast<size_t>(index)].shine; }
    Label* get_key(int index) const { return _slots[static_cast<size_t>(index)].key; }
    ProgressBar* get_cooldown(int index) const { return _slots[static_cast<size_t>(index)].cooldown; }
    // How many unlock animations and shine sweeps each button has begun.
    int get_unlocks(int index) const { return _slots[static_cast<size_t>(index)].unlocks; }
    int get_shines(int index) const { return _slots[static_cast<size_t>(index)].shines; }

    void _enter_tree() override;
    void _process(double delta) override;

private:
    struct Slot {
        int slot = 0;
        SkillButton* button = nullptr;
        TextureRect* icon = nullptr;
        ColorRect* shine = nullptr;
        Label* key = nullptr;
        ProgressBar* cooldown = nullptr;
        bool unlocked = false;
        double cooldown_seen = 0.0;
        StringName skill;
        std::shared_ptr<Tween> unlock_tween;
        std::shared_ptr<Tween> shine_tween;
        int unlocks = 0;
        int shines = 0;
    };

    void _build();
    void _build_slot(Slot& s, size_t index);
    void _show(Slot& s, size_t index, const Player& p);
    void _set_icon(Slot& s, const StringName& skill);
    void _play_unlock(Slot& s);
    void _play_shine(Slot& s);

    std::array<Slot, 5> _slots{};
    StringName _role_seen;
    bool _first_frame_done = false;
    bool _built = false;
};
