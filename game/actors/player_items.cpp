// The hotbar and the pack: choosing a slot, using what it holds, potions and food, dropping a stack,
// the tool in hand, taking a calling, and what gathering yields.

#include <algorithm>
#include <fmt/format.h>

#include <cmath>

#include "engine/core/clock.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/ui_style.h"

namespace {

// Turns hotbar choices into effects: using, dropping and equipping start from a slot and end in a
// change to the pack, the health, the timers in _timed or the tool in hand. Where
// Session::runs_rules is false, using and dropping only send a named command and leave the pack
// alone. Potions work in two stages: _consume starts a timer, then _tick_potions counts it down
// and applies the health it costs or restores. The held tool is derived by held_tool from form,
// selected slot and pack, and _sync_held hands the result to the weapon.
const StringName HEAL_CUE("heal");
const StringName DROP_CUE("logs_settle");
constexpr double HEAL_DB = -4.0;
// Where the player's floating words begin: above the head.
constexpr Vector2 TEXT_ABOVE{0.0f, -70.0f};

// Whole units owed by a running total, forgiving the rounding of many small steps.
int64_t whole_part(double owed) {
    // Ten steps of 0.1 add up to slightly less than 1.0 in binary, which a bare floor would turn
    // into 0; the margin makes it 1. Callers subtract what is returned and carry the fraction into
    // the next tick.
    return static_cast<int64_t>(std::floor(owed + 0.00001));
}

}  // namespace

// Each row points at the TimedStates member holding that potion's remaining time, so one loop in
// _consume starts them all. The countdowns are written out one by one in _tick_potions, so a new
// row needs its own there too.
const std::array<Player::Potion, 3> Player::POTIONS = {{
    {Items::STONESKIN_POTION, &Player::TimedStates::stoneskin_remaining, 20.0, "Stoneskin: half damage taken",
     Color(0xb9 / 255.0f, 0xb4 / 255.0f, 0xa6 / 255.0f, 1.0f)},
    {Items::MENDING_POTION, &Player::TimedStates::mending_remaining, 10.0, "Mending: +5 HP per second",
     Color(0x8f / 255.0f, 0xe6 / 255.0f, 0xa0 / 255.0f, 1.0f)},
    {Items::FURY_POTION, &Player::TimedStates::fury_remaining, 15.0, "Fury: +50% damage, +25% taken",
     Color(0xff / 255.0f, 0x7a / 255.0f, 0x5c / 255.0f, 1.0f)},
}};

void Player::select_slot(int64_t slot) {
    // A repeated choice ends here, so it sends no command and emits no signal.
    if (slot < 0 || slot >= HOTBAR || slot == selected_slot) return;
    if (get_role() == Role::PREDICTED) {
        Array args;
        args.push_back(Variant(slot));
        if (Session* session = Services::session(get_tree())) session->command("select", args);
        // The guest's own choice outranks the host's older word about it for a while.
        _selected_at = static_cast<int64_t>(Clock::get_ticks_msec());
    }
    // Must be set before _sync_held, because held_tool reads it to pick the weapon.
    selected_slot = slot;
    selected_changed.emit(slot);
    _sync_held();
}

bool Player::is_predicted(const StringName& field) {
    return std::find(PREDICTED.begin(), PREDICTED.end(), field.str()) != PREDICTED.end();
}

bool Player::predicting_selection() const {
    return static_cast<int64_t>(Clock::get_ticks_msec()) - _selected_at < SELECTION_TRUST_MS;
}

// Returns true only when an item was consumed on this peer; choosing equipment or passing the
// request on gives false.
bool Player::use_slot(int64_t slot) {
    if (slot < 0 || slot >= HOTBAR) return false;
    const StringName item = inventory->item_at(static_cast<int>(slot));
    if (Items::is_equipment(item)) {
        select_slot(slot);
        return false;
    }
    if (!Items::is_consumable(item)) return false;
    if (!Session::runs_rules(this)) {
        // The host drinks or eats it; the pack here changes when the host's pack arrives.
        Array args;
        args.push_back(Variant(slot));
        if (Session* session = Services::session(get_tree())) session->command("use", args);
        return false;
    }
    return _consume(item);
}

// The selected slot comes first, then the leftmost consumable. With a weapon selected in slot 3
// and consumables in 1 and 4, slot 1 is used; if _consume refuses it, slot 4 is not tried.
bool Player::use_held() {
    const StringName chosen = inventory->item_at(static_cast<int>(selected_slot));
    if (Items::is_consumable(chosen)) return _consume(chosen);
    for (int slot = 0; slot < HOTBAR; ++slot) {
        const StringName item = inventory->item_at(slot);
        if (Items::is_consumable(item)) return _consume(item);
    }
    return _consume(chosen);
}

void Player::use_chosen() {
    if (!Session::runs_rules(this)) {
        if (Session* session = Services::session(get_tree())) session->command("use_chosen");
        return;
    }
    use_held();
}

bool Player::_consume(const StringName& item) {
    // Each refusal in this method comes before the item is removed, so a refused potion or meal is
    // not spent.
    if (!Session::runs_rules(this) || dead || _busy || _controls_locked) return false;
    if (item == Items::SPEED_POTION) {
        if (_timed.speed_potion_remaining > 0.0) return false;
        inventory->remove(item, 1);
        _timed.speed_potion_remaining = SPEED_POTION_DURATION;
        _timed.speed_potion_drain = 0.0;
        // _tick_potions charges health only while this is false, so a drunk haste has its price
        // even if a free one came before.
        _timed.free_haste = false;
        _announce_draught(HASTE_TEXT, HASTE_COLOR);
        return true;
    }
    for (const Potion& potion : POTIONS) {
        if (item != potion.item) continue;
        if (_timed.*potion.timer > 0.0) return false;
        inventory->remove(item, 1);
        _timed.*potion.timer = potion.seconds;
        _announce_draught(potion.text, potion.color);
        return true;
    }
    const int64_t heal = Items::heal(item);
    if (heal <= 0) return false;
    if (health >= max_health) {
        CombatFx::float_text(get_parent(), get_global_position() + TEXT_ABOVE, "Already at full health",
                             UiStyle::MUTED, 12, 18.0);
        return false;
    }
    inventory->remove(item, 1);
    // At 90 of 100 health, a heal of 25 gains 10 and the text shows +10; the whole item is still
    // spent.
    const int64_t gained = std::min(heal, max_health - health);
    health += gained;
    health_changed.emit(health, max_health);
    Sfx::play(HEAL_CUE, this, get_global_position(), HEAL_DB, 1.0);
    CombatFx::float_text(get_parent(), get_global_position() + TEXT_ABOVE, fmt::format("+{}", gained),
                         UiStyle::GOOD, 16, 26.0);
    return true;
}

void Player::_announce_draught(const char* text, Color color) {
    Sfx::play(HEAL_CUE, this, get_global_position(), HEAL_DB, 1.0);
    CombatFx::float_text(get_parent(), get_global_position() + TEXT_ABOVE, text, color, 13, 18.0);
}

// Returns true only when the haste's price has just killed the player; the other timers are then
// left untouched for that tick.
bool Player::_tick_potions(double delta) {
    const bool host = Session::runs_rules(this);
    if (_timed.speed_potion_remaining > 0.0) {
        // Only the time really left is charged: with 0.01 s remaining and a delta of 0.05, elapsed
        // is 0.01. It has to be read before the countdown changes the timer.
        const double elapsed = std::min(delta, _timed.speed_potion_remaining);
        _timed.speed_potion_remaining = _count_down(_timed.speed_potion_remaining, delta);
        if (!_timed.free_haste) {
            _timed.speed_potion_drain += elapsed * SPEED_POTION_DRAIN;
            // A draining haste allows no regeneration.
            _since_hurt = 0.0;
            _regen = 0.0;
            const int64_t owed = whole_part(_timed.speed_potion_drain);
            if (host && owed > 0) {
                // The haste's price ignores every defence.
                health = std::max<int64_t>(0, health - owed);
                // Only whole points are paid off: 1.25 owed takes 1 health and leaves 0.25 for
                // later ticks.
                _timed.speed_potion_drain -= static_cast<double>(owed);
                health_changed.emit(health, max_health);
                if (health == 0) {
                    killed_by = StringName("potion");
                    _die(Vector2(0.0f, 1.0f));
                    return true;
                }
            }
        }
    }
    _timed.stoneskin_remaining = _count_down(_timed.stoneskin_remaining, delta);
    _timed.fury_remaining = _count_down(_timed.fury_remaining, delta);
    if (_timed.mending_remaining > 0.0) {
        const double elapsed = std::min(delta, _timed.mending_remaining);
        _timed.mending_remaining = _count_down(_timed.mending_remaining, delta);
        if (host) {
            _mended += elapsed * MENDING_RATE;
            const int64_t owed = whole_part(_mended);
            if (owed > 0) {
                health = std::min(max_health, health + owed);
                // whole_part may grant a point a hair early, which would leave a tiny negative
                // remainder, hence the floor at zero. Points that find health already full are
                // used up as well, not saved.
                _mended = std::max(0.0, _mended - static_cast<double>(owed));
                health_changed.emit(health, max_health);
            }
        }
    }
    return false;
}

void Player::drop_slot(int64_t index) {
    if (!Session::runs_rules(this)) {
        Array args;
        args.push_back(Variant(index));
        if (Session* session = Services::session(get_tree())) session->command("drop", args);
        return;
    }
    if (dead) return;
    // Checked before take_slot, since a stack taken with no way to make a pile would be lost.
    if (!pile_maker) return;
    const Inventory::Slot stack = inventory->take_slot(static_cast<int>(index));
    if (stack.empty()) return;
    Node2D* pile = pile_maker(stack.id, stack.count, false);
    Node* beside = get_parent();
    const Vector2 at = get_global_position() + _facing_direction() * static_cast<float>(DROP_DISTANCE);
    if (!beside) {
        // A player outside any tree has nowhere to lay it; the stack goes back rather than vanish.
        inventory->add(stack.id, stack.count);
        // The pile was never given a parent, so nothing else would free it here; otherwise
        // add_child hands it to the tree.
        delete pile;
        return;
    }
    beside->add_child(pile);
    // Placed after add_child, because a global position is worked out against the parent.
    pile->set_global_position(at);
    Sfx::play(DROP_CUE, beside, at, -10.0, 1.4);
}

StringName Player::held_tool() const {
    if (_wolf_form) return Items::FANGS;
    const StringName chosen = inventory->item_at(static_cast<int>(selected_slot));
    if (Items::is_equipment(chosen)) return chosen;
    StringName best;
    if (const Items::WeaponLine* line = Items::WEAPONS.find(role)) {
        // No break, so the last carried entry of the line wins: with entries 0 and 2 in the pack,
        // entry 2 is held. grant_boon_items treats later entries as higher tiers.
        for (const StringName& weapon : *line)
            if (!weapon.empty() && inventory->count(weapon) > 0) best = weapon;
    }
    return best.empty() ? Items::FISTS : best;
}

void Player::_sync_held() {
    if (weapon) weapon->equip(held_tool(), true);
}

void Player::take_role(const StringName& calling) {
    // Set first, as the animation, the class weapon and the loadout below are all looked up by
    // role.
    role = PlayerClass::canonical(calling);
    set_wolf_form(false);
    if (_view.animation) _view.animation->set_calling(role);
    inventory->add(Items::class_weapon(role), 1);
    if (const PlayerClass::CallingRecord* record = PlayerClass::DATA.find(role))
        for (const PlayerClass::Kit& kit : record->loadout) inventory->add(kit.item, kit.count);
    // Stays 0 when the hotbar holds no equipment; held_tool then falls back to the weapon line or
    // the fists.
    int64_t first = 0;
    for (int slot = 0; slot < HOTBAR; ++slot) {
        if (Items::is_equipment(inventory->item_at(slot))) {
            first = slot;
            break;
        }
    }
    // Chosen afresh even when it is the slot already selected, so the new weapon is taken in hand.
    selected_slot = -1;
    select_slot(first);
}
