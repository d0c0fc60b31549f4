/*
 * Shows the player's pack as a grid of slots and turns presses on it into moves and drops. The
 * inventory holds the truth: its signals, and the panel's own actions, lead to _refresh, which
 * redraws the slots from it. _picked is the slot held for moving, or -1 for none, and decides
 * whether a press picks up or puts down. Opening locks the player's controls and closing releases
 * them, so open and close must stay paired. Call setup before opening, or there are no slots to
 * show.
 */
#include "game/ui/inventory_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/building/builder.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/slot_view.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(InventoryPanel)

namespace {

const StringName CLICK{"click"};
const StringName INVENTORY{"inventory"};
const StringName PAUSE{"pause"};
const StringName CANCEL{"ui_cancel"};
const StringName SELECTED{"selected"};
const StringName HELD{"held"};
constexpr int BUTTON_WIDTH = 168;
constexpr float DETAIL_HEIGHT = 44.0f;

}  // namespace

void InventoryPanel::_bind(ClassInfo& info) {
    info.property("is_open", &InventoryPanel::is_open);
    // The other overlays close the pack by name as they open.
    info.method("close", [](Object& self, const Array&) {
        static_cast<InventoryPanel&>(self).close();
        return Variant();
    });
}

InventoryPanel::InventoryPanel() {
    set_name("InventoryPanel");
}

// Entering the tree can happen more than once, so _built keeps the controls from being made twice.
// The layer stays hidden until open, unless it was already open.
void InventoryPanel::_enter_tree() {
    CanvasLayer::_enter_tree();
    set_layer(LAYER);
    if (!_built) _build();
    if (!is_open) hide();
}

// Either pointer may be null and is then skipped, but a player must already have its inventory. A
// change of contents or selection only redraws; a change of capacity alters the number of slots
// and needs new views. Build mode opening closes the pack.
void InventoryPanel::setup(Player* player, Builder* builder) {
    _player = ObjectRef<Player>(player);
    _builder = ObjectRef<Builder>(builder);
    if (player) {
        player->inventory->slots_changed.connect([this] { _refresh(); }, this);
        player->inventory->capacity_changed.connect([this](int) { _rebuild_views(); }, this);
        player->selected_changed.connect([this](int64_t) { _refresh(); }, this);
    }
    if (builder)
        builder->opened_changed.connect(
            [this](bool opened) {
                if (opened) close();
            },
            this);
}

// ---- building ----

void InventoryPanel::_build() {
    _built = true;
    // Holds everything the pack draws, so open can fade it as a whole through one modulate, and
    // _fit_to_screen can read the room available from its size.
    _frame = new Control();
    _frame->set_name("Frame");
    _frame->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    add_child(_frame);
    _frame->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    // Swallows every click around the panel, so none reaches the world behind it.
    auto* dim = new ColorRect();
    dim->set_name("Dim");
    dim->set_color(Color(0, 0, 0, DIM_ALPHA));
    dim->set_mouse_filter(Control::MOUSE_FILTER_STOP);
    _frame->add_child(dim);
    dim->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    // Added after the dim so that it draws on top, and set to ignore the mouse so that clicks
    // beside the panel fall through to the dim.
    auto* centre = new CenterContainer();
    centre->set_name("Center");
    centre->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _frame->add_child(centre);
    centre->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    auto* panel = new PanelContainer();
    panel->set_name("Panel");
    auto box = UiStyle::panel(Color(0.035f, 0.045f, 0.055f, 0.94f));
    box->set_content_margin_all(18);
    panel->add_theme_stylebox_override("panel", box);
    centre->add_child(panel);
    _panel = panel;

    auto* columns = new HBoxContainer();
    columns->add_theme_constant_override("separation", 28);
    panel->add_child(columns);
    _build_pack_column(columns);
    _build_forge_column(columns);
}

// Builds the left column and keeps pointers to the parts that change later. The grid stays empty
// here; _rebuild_views fills it once the number of slots is known.
VBoxContainer* InventoryPanel::_build_pack_column(Control* parent) {
    auto* column = new VBoxContainer();
    column->set_name("Pack");
    column->add_theme_constant_override("separation", 6);
    parent->add_child(column);

    auto* heading = new HBoxContainer();
    column->add_child(heading);
    heading->add_child(UiStyle::label("PACK", 20));
    // An empty control that takes the spare width and so pushes the capacity text to the right
    // edge of the heading.
    auto* gap = new Control();
    gap->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    gap->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    heading->add_child(gap);
    _capacity = UiStyle::label(String(), 12, UiStyle::MUTED);
    _capacity->set_name("Capacity");
    _capacity->set_v_size_flags(Control::SIZE_SHRINK_END);
    heading->add_child(_capacity);

    column->add_child(UiStyle::label("HOTBAR  /  1\u20136 or LB / RB", 12, UiStyle::ACCENT));
    column->add_child(
        UiStyle::label("Select an item, then a destination to move or merge it.\n"
                       "Right-click an item, or select it and Drop, to set it on the ground.",
                       12, UiStyle::MUTED));

    _grid = new GridContainer();
    _grid->set_name("Slots");
    _grid->set_columns(COLUMNS);
    _grid->add_theme_constant_override("h_separation", 6);
    _grid->add_theme_constant_override("v_separation", 6);
    column->add_child(_grid);

    _detail = UiStyle::label(String(), 13);
    _detail->set_name("Detail");
    _detail->set_autowrap_mode(Label::AUTOWRAP_WORD);
    // Reserves room for the description, so that short and long texts do not change the panel's
    // height as the pointer moves over the slots.
    _detail->set_custom_minimum_size(Vector2(0, DETAIL_HEIGHT));
    column->add_child(_detail);
    _status = UiStyle::label(String(), 13, UiStyle::DANGER);
    _status->set_name("Status");
    _status->set_autowrap_mode(Label::AUTOWRAP_WORD);
    column->add_child(_status);

    auto* buttons = new HBoxContainer();
    buttons->add_theme_constant_override("separation", 8);
    column->add_child(buttons);
    _drop_button = UiStyle::button("Drop selected item", 14);
    _drop_button->set_custom_minimum_size(Vector2(BUTTON_WIDTH, 0));
    _drop_button->pressed.connect(
        [this] {
            if (_picked >= 0) _drop(_picked);
        },
        this);
    buttons->add_child(_drop_button);
    _close = UiStyle::button("Close pack", 14);
    _close->set_custom_minimum_size(Vector2(BUTTON_WIDTH, 0));
    _close->pressed.connect([this] { close(); }, this);
    buttons->add_child(_close);

    column->add_child(UiStyle::label("The forest does not pause while you prepare.", 12, UiStyle::MUTED));
    return column;
}

// ---- opening and closing ----

void InventoryPanel::toggle() {
    if (is_open)
        close();
    else
        open();
}

// is_open has to be set before _rebuild_views, because the _refresh at its end does nothing while
// the pack is closed.
void InventoryPanel::open() {
    if (is_open) return;
    // Comes before the player is locked: an overlay that releases the player on closing, as this
    // one does, would otherwise undo the lock taken below.
    UiStyle::close_other_overlays(this);
    is_open = true;
    if (Player* p = _player.get()) {
        p->set_busy(true);
        p->set_controls_locked(true);
    }
    _picked = -1;
    _set_status(String(), UiStyle::DANGER);
    _rebuild_views();
    show();
    _fit_to_screen();
    // The deferred call may run after the pack has been closed or freed, so it checks both again.
    // It then puts the focus on the selected slot, if that index has a view, which gives keyboard
    // and gamepad a starting point.
    ObjectRef<InventoryPanel> self(this);
    call_deferred([self] {
        InventoryPanel* panel = self.get();
        const Player* p = panel ? panel->_player.get() : nullptr;
        if (!panel || !panel->is_open || !p) return;
        const int64_t slot = p->selected_slot;
        if (slot >= 0 && slot < static_cast<int64_t>(panel->_views.size()))
            panel->_views[static_cast<size_t>(slot)]->grab_focus();
    });
    if (_fade) _fade->kill();
    _frame->set_modulate(Color(1, 1, 1, 0));
    _fade = create_tween();
    if (_fade) _fade->tween_property(_frame, "modulate", Color(1, 1, 1, 1), FADE_SECONDS);
    Sfx::play_ui(CLICK, this, -4.0, 0.9);
    opened_changed.emit(true);
}

// The early return makes a second call harmless: no extra sound, signal or release of the player.
// Closing hides the pack at once, without a fade, and forgets any held slot, so nothing is moved.
void InventoryPanel::close() {
    if (!is_open) return;
    is_open = false;
    _picked = -1;
    if (Player* p = _player.get()) {
        p->set_controls_locked(false);
        // Build mode opening is what closed the pack: the player stays busy for it.
        const Builder* builder = _builder.get();
        if (!(builder && builder->is_open)) p->set_busy(false);
    }
    if (_fade) _fade->kill();
    _fade.reset();
    hide();
    Sfx::play_ui(CLICK, this, -6.0, 0.8);
    opened_changed.emit(false);
}

// ---- input ----

void InventoryPanel::_input(const InputEventRef& event) {
    // Ahead of every control: Tab would otherwise move the focus instead of closing the pack.
    if (!event || !is_open || !event->is_action_pressed(INVENTORY)) return;
    // Marking the press as handled is essential: if it went on to _unhandled_input, toggle would
    // open the pack again at once.
    close();
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
}

// Opens the pack and handles leaving it; a dead player gets neither. Cancel works in two stages:
// the first press lets go of a held item, the next closes the pack.
void InventoryPanel::_unhandled_input(const InputEventRef& event) {
    if (!event) return;
    const Player* p = _player.get();
    if (!p || p->dead) return;
    SceneTree* tree = get_tree();
    if (event->is_action_pressed(INVENTORY)) {
        toggle();
        if (tree) tree->set_input_as_handled();
        return;
    }
    if (!is_open || !(event->is_action_pressed(PAUSE) || event->is_action_pressed(CANCEL))) return;
    if (_picked >= 0) {
        _picked = -1;
        _refresh();
    } else {
        close();
    }
    // Taken either way, so the pause page never opens under the pack.
    if (tree) tree->set_input_as_handled();
}

// Checked every frame, because the window and the panel's content can both change size while the
// pack is open.
void InventoryPanel::_process(double /*delta*/) {
    if (is_open) _fit_to_screen();
}

void InventoryPanel::_fit_to_screen() {
    if (!_panel || !_frame) return;
    // A window too small for the whole panel shows it scaled down about its centre, never cut off.
    const Vector2 need = _panel->get_combined_minimum_size() + Vector2(SCREEN_MARGIN, SCREEN_MARGIN) * 2.0f;
    const Vector2 room = _frame->get_size();
    float scale = 1.0f;
    if (need.x > 0 && need.y > 0 && room.x > 0 && room.y > 0)
        scale = std::min({1.0f, room.x / need.x, room.y / need.y});
    _panel->set_pivot_offset(_panel->get_size() * 0.5f);
    _panel->set_scale(Vector2(scale, scale));
}

// ---- the slots ----

void InventoryPanel::_rebuild_views() {
    // Old views leave the grid at once but are deleted later by queue_free, so a view whose own
    // press led here is not destroyed in the middle of its signal.
    for (SlotView* view : _views) {
        _grid->remove_child(view);
        view->queue_free();
    }
    _views.clear();
    const Player* p = _player.get();
    const int size = p ? p->inventory->size() : 0;
    for (int i = 0; i < size; ++i) {
        // Hotbar slots show the number that selects them, counted from 1: index 0 reads "1". Slots
        // past the hotbar get no number.
        auto* view = new SlotView(i, i < Inventory::HOTBAR ? String(fmt::format("{}", i + 1)) : String());
        view->set_focus_mode(Control::FOCUS_ALL);
        view->pressed.connect(this, &InventoryPanel::_on_slot_pressed);
        view->drop_requested.connect(this, &InventoryPanel::_drop);
        // Focus and mouse both bring up the description, so it works with keyboard, gamepad and
        // pointer alike.
        view->focus_entered.connect([this, i] { _show_detail(i); }, this);
        view->mouse_entered.connect([this, i] { _show_detail(i); }, this);
        _grid->add_child(view);
        _views.push_back(view);
    }
    _refresh();
}

// The first press picks a slot up, the second names the destination. Pressing 2 sets _picked to 2;
// pressing 7 then swaps 2 with 7 and sets it back to -1. An empty slot cannot be picked up, but it
// can be a destination.
void InventoryPanel::_on_slot_pressed(int64_t index) {
    Player* p = _player.get();
    if (!p) return;
    if (_picked < 0) {
        if (p->inventory->item_at(static_cast<int>(index)).empty()) return;
        _picked = index;
        Sfx::play_ui(CLICK, this, -8.0, 1.3);
    } else {
        const int64_t from = _picked;
        // Cleared before the swap, since the inventory's change signal can call _refresh during
        // it, and that would still draw the old slot as held.
        _picked = -1;
        // A client only asks for the swap and leaves its own inventory alone here; the grid shows
        // the move once that inventory changes.
        if (_on_client()) {
            if (Session* session = Services::session(get_tree()))
                session->command("swap", Array{from, index});
        } else {
            p->inventory->swap(static_cast<int>(from), static_cast<int>(index));
        }
        Sfx::play_ui(CLICK, this, -6.0, 1.0);
    }
    _refresh();
}

void InventoryPanel::_drop(int64_t index) {
    Player* p = _player.get();
    if (!p) return;
    // Item and count are read before the drop, because the status line names them and the slot may
    // be empty afterwards.
    const StringName item = p->inventory->item_at(static_cast<int>(index));
    if (item.empty()) return;
    const int count = p->inventory->count_at(static_cast<int>(index));
    // Dropping any slot, even one other than the held one, also cancels the move in progress.
    _picked = -1;
    p->drop_slot(index);
    _set_status(fmt::format("Dropped {} {}.", count, Items::display_name(item)), UiStyle::MUTED);
    Sfx::play_ui(CLICK, this, -6.0, 0.7);
    _refresh();
}

// Does nothing while the pack is closed; open rebuilds the views and so catches up with whatever
// changed in between.
void InventoryPanel::_refresh() {
    if (!is_open) return;
    const Player* p = _player.get();
    if (!p) return;
    const Inventory& pack = *p->inventory;
    _drop_button->set_disabled(_picked < 0);
    int occupied = 0;
    for (size_t i = 0; i < _views.size(); ++i) {
        const int slot = static_cast<int>(i);
        const StringName item = pack.item_at(slot);
        if (!item.empty()) ++occupied;
        // Held outranks selected, so a slot that is both is drawn as held.
        const StringName state = slot == _picked ? HELD : slot == p->selected_slot ? SELECTED : StringName();
        _views[i]->show_item(item, pack.count_at(slot), state);
    }
    _capacity->set_text(fmt::format("{} / {} slots   /   {} of {} backpacks", occupied, pack.size(),
                                    pack.backpacks, Inventory::MAX_BACKPACKS));
    _refresh_rows();
    // While an item is held, the detail line carries the instruction for moving it. Otherwise each
    // refresh returns it to the selected slot, even if the pointer rests on another.
    if (_picked >= 0)
        _detail->set_text(fmt::format("Moving {}. Choose a slot; Esc / B cancels.",
                                      Items::display_name(pack.item_at(static_cast<int>(_picked)))));
    else
        _show_detail(p->selected_slot);
}

// Ignored while an item is held, so that passing over slots does not wipe the move instruction.
// The order of the cases matters: equipment is tested before potions and potions before healing,
// so an item that is both potion and healing gets the potion text. Whatever matches none of them
// is described as crafting material.
void InventoryPanel::_show_detail(int64_t index) {
    const Player* p = _player.get();
    if (!p || _picked >= 0) return;
    const StringName item = p->inventory->item_at(static_cast<int>(index));
    const String name = Items::display_name(item);
    String text;
    if (item.empty())
        text = "Empty slot. Move an item here to organize your pack.";
    else if (Items::is_equipment(item))
        text = name + "\n" + Items::tool(item).hint;
    else if (Items::is_potion(item))
        text = fmt::format("{} / {}.\nPress its number on the hotbar to drink.", name,
                           Items::potion_effect(item));
    else if (Items::heal(item) > 0)
        text = fmt::format("{} / restores {} health.\nMove it to the hotbar, then press its number.", name,
                           Items::heal(item));
    else
        text = fmt::format("{} / crafting material\nMaterials can be used from any pack slot.", name);
    _detail->set_text(text);
}

// The colour override replaces the last one, so a status in one colour does not tint the next.
void InventoryPanel::_set_status(const String& text, Color color) {
    _status->set_text(text);
    _status->add_theme_color_override("font_color", color);
}

// True where this machine does not run the rules; moves must then go through the session.
bool InventoryPanel::_on_client() const {
    return !Session::runs_rules(this);
}
