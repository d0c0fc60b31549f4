/*
 * Draws one slot and reports clicks on it. The constructor makes three frames, `show_item`
 * recolours them for the item and picks one as the state, and `_show_frame` puts that one, or a
 * focused copy, on the panel. Input leaves only as signals carrying the slot's index; the view
 * itself moves or drops nothing.
 */
#include "game/ui/slot_view.h"

#include <fmt/format.h>

#include "engine/input/input_event_mouse_button.h"
#include "engine/io/resource_loader.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/items/items.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(SlotView)

namespace {

const StringName ACCEPT{"ui_accept"};
const StringName SELECTED{"selected"};
const StringName HELD{"held"};
constexpr float LABEL_MARGIN = 4.0f;

std::shared_ptr<StyleBoxFlat> copy_of(const StyleBoxFlat& box) {
    // Duplicating a StyleBoxFlat yields another StyleBoxFlat, which is what makes the unchecked
    // cast valid.
    return std::static_pointer_cast<StyleBoxFlat>(box.duplicate());
}

}  // namespace

SlotView::SlotView(int64_t slot_index, const String& key_text) : index(slot_index) {
    set_name(fmt::format("Slot{}", slot_index));
    set_custom_minimum_size(Vector2(SIZE, SIZE));
    set_default_cursor_shape(CURSOR_POINTING_HAND);
    set_mouse_filter(MOUSE_FILTER_STOP);

    _idle = UiStyle::panel(IDLE_FILL, UiStyle::TEXT.with_alpha(0.16f), 5);
    _idle->shadow_size = 0;
    _idle->set_content_margin_all(4);
    // Copies carry over the margins and the missing shadow set above, yet can be recoloured
    // separately. The held frame is copied from the lit one and differs only in its border colour.
    _lit = copy_of(*_idle);
    _lit->bg_color = UiStyle::ACCENT.with_alpha(0.18f);
    _lit->set_border_width_all(2);
    _lit->border_color = UiStyle::ACCENT.with_alpha(0.95f);
    _held = copy_of(*_lit);
    _held->border_color = HELD_BORDER;
    // `_show_frame` reads the state frame, so one must be chosen before the call that ends the
    // constructor.
    _state = _idle;

    _icon = UiStyle::icon(nullptr, SIZE - ICON_INSET);
    _icon->set_name("Icon");
    add_child(_icon);
    _icon->set_anchors_and_offsets_preset(PRESET_CENTER);

    _count = UiStyle::label(String(), 11);
    _count->set_name("Count");
    _count->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
    add_child(_count);
    _count->set_anchors_and_offsets_preset(PRESET_BOTTOM_RIGHT, static_cast<int>(LABEL_MARGIN));
    // Grows leftward from the corner, so a longer count stays right-aligned.
    _count->set_offset(SIDE_LEFT, -SIZE);

    _key = UiStyle::label(key_text, 10, UiStyle::MUTED);
    _key->set_name("Key");
    add_child(_key);
    _key->set_anchors_and_offsets_preset(PRESET_TOP_LEFT, static_cast<int>(LABEL_MARGIN));

    focus_entered.connect([this] { _show_frame(); }, this);
    focus_exited.connect([this] { _show_frame(); }, this);
    _show_frame();
}

void SlotView::show_item(const StringName& item, int64_t count, const StringName& state) {
    _item = item;
    const String path = item.empty() ? String() : Items::icon(item);
    // An empty item or one without an icon path clears the picture left by the item before.
    _icon->set_texture(path.empty() ? nullptr : ResourceLoader::load<Texture2D>(path));
    // Equipment wears its tier on its frame, lit or not.
    if (Items::is_equipment(item)) {
        const Color tier = Items::tier_color(item);
        _idle->border_color = tier;
        _idle->set_border_width_all(2);
        _lit->border_color = tier.with_alpha(0.95f);
    } else {
        // Undoes what an earlier piece of equipment in this slot set. The held frame is touched in
        // neither branch, so a picked slot keeps its own border whatever the tier.
        _idle->border_color = UiStyle::TEXT.with_alpha(0.16f);
        _idle->set_border_width_all(1);
        _lit->border_color = UiStyle::ACCENT.with_alpha(0.95f);
    }
    // A count of 1 or less shows no number.
    _count->set_text(count > 1 ? fmt::format("{}", count) : String());
    tooltip_text = item.empty() ? String("Empty slot") : Items::display_name(item);
    _state = state == SELECTED ? _lit : state == HELD ? _held : _idle;
    _show_frame();
}

void SlotView::_show_frame() {
    if (has_focus()) {
        // The focus border goes on a fresh copy, so the state frame keeps its own border for when
        // focus leaves, and the copy picks up the latest colours.
        _shown = copy_of(*_state);
        _shown->set_border_width_all(2);
        _shown->border_color = FOCUS_BORDER;
    } else {
        _shown = _state;
    }
    add_theme_stylebox_override("panel", _shown);
}

void SlotView::_gui_input(const InputEventRef& event) {
    if (!event) return;
    // Only presses are handled here; a mouse release goes on to the accept check below.
    if (const auto* button = event->as<InputEventMouseButton>(); button && button->pressed) {
        const bool focusable = get_focus_mode() != FOCUS_NONE;
        if (button->button_index == MOUSE_BUTTON_LEFT) {
            // A slot that takes no focus still reports the left click.
            if (focusable) grab_focus();
            accept_event();
            pressed.emit(index);
        } else if (button->button_index == MOUSE_BUTTON_RIGHT && focusable) {
            // Only the pack's views take focus: a right click on the hotbar never drops what is in hand.
            accept_event();
            drop_requested.emit(index);
        }
        return;
    }
    // The accept action emits the same signal as a left click, so listeners need not tell keyboard
    // from mouse.
    if (event->is_action_pressed(ACCEPT)) {
        accept_event();
        pressed.emit(index);
    }
}
