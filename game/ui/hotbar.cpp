/*
 * Shows the first pack slots as a row of clickable views and keeps them in step with one player.
 * Signals from the pack and the player lead to a full redraw, and a newly selected slot also
 * pulses. Clicks go straight to the player's use_slot, and the bar changes only when the player's
 * signals come back.
 */
#include "game/ui/hotbar.h"

#include <fmt/format.h>

#include "game/actors/player.h"
#include "game/items/items.h"
#include "game/ui/slot_view.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(Hotbar)

namespace {
const StringName SELECTED{"selected"};
}  // namespace

Hotbar::Hotbar() {
    set_name("Hotbar");
    add_theme_constant_override("separation", static_cast<int>(GAP));
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    for (int i = 0; i < Inventory::HOTBAR; ++i) {
        // The view keeps the index from 0, while its label counts from 1 like the keys.
        auto* view = new SlotView(i, fmt::format("{}", i + 1));
        view->set_custom_minimum_size(Vector2(SLOT_SIZE, SLOT_SIZE));
        view->pressed.connect(
            [this](int64_t slot) {
                if (Player* p = _player.get()) p->use_slot(slot);
            },
            this);
        add_child(view);
        _views[static_cast<size_t>(i)] = view;
    }
}

void Hotbar::bind(Player* player) {
    _player = ObjectRef<Player>(player);
    if (!player) return;
    // Each handler remembers the player it was made for, so signals from an earlier one are
    // ignored.
    player->inventory->slots_changed.connect(
        [this, player] {
            if (_player.get() == player) refresh();
        },
        this);
    player->selected_changed.connect(
        [this, player](int64_t slot) {
            if (_player.get() == player) _on_selected(slot);
        },
        this);
    refresh();
}

void Hotbar::_on_selected(int64_t slot) {
    refresh();
    if (slot >= 0 && slot < Inventory::HOTBAR)
        UiStyle::pulse(_views[static_cast<size_t>(slot)], PULSE_TINT, PULSE_SCALE);
}

void Hotbar::refresh() {
    const Player* p = _player.get();
    if (!p) return;
    const StringName held = p->held_tool();
    for (int i = 0; i < Inventory::HOTBAR; ++i) {
        const StringName item = p->inventory->item_at(i);
        // With empty hands held is empty and would otherwise match each empty slot.
        const bool lit =
            (!item.empty() && item == held) || (i == p->selected_slot && Items::is_consumable(item));
        _views[static_cast<size_t>(i)]->show_item(item, p->inventory->count_at(i),
                                                  lit ? SELECTED : StringName());
    }
}
