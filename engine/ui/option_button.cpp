/*
 * Shows the selected item as the button's text and opens the items as a list of flat buttons.
 * show_popup builds that list from _items on a CanvasLayer under the scene root; a press there
 * reaches _choose, which closes it, selects and emits item_selected. _popup also serves as the
 * open state. The list is a copy, so items changed while it is open show at the next opening.
 */
#include "engine/ui/option_button.h"

#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/panel_container.h"

QCLASS_IMPL(OptionButton)

namespace {
constexpr int POPUP_LAYER = 100;
}

OptionButton::OptionButton() {
    alignment = HORIZONTAL_ALIGNMENT_LEFT;
}

OptionButton::~OptionButton() {
    // The layer hangs from the root, not from this button, and would otherwise outlive it.
    if (CanvasLayer* layer = _popup.get()) layer->queue_free();
}

void OptionButton::add_item(const String& text, int id) {
    // The size is read before the item is added, so it equals the new index: the third item gets
    // 2.
    _items.push_back({text, id < 0 ? static_cast<int>(_items.size()) : id});
    // While nothing is selected, adding an item selects the first one.
    if (_selected < 0) select(0);
}

String OptionButton::get_item_text(int i) const {
    return i >= 0 && i < get_item_count() ? _items[i].text : String();
}
int OptionButton::get_item_id(int i) const {
    return i >= 0 && i < get_item_count() ? _items[i].id : -1;
}
// The first match wins if ids repeat.
int OptionButton::get_item_index(int id) const {
    for (int i = 0; i < get_item_count(); ++i)
        if (_items[i].id == id) return i;
    return -1;
}
void OptionButton::set_item_disabled(int i, bool disabled) {
    if (i >= 0 && i < get_item_count()) _items[i].disabled = disabled;
}
bool OptionButton::is_item_disabled(int i) const {
    return i >= 0 && i < get_item_count() && _items[i].disabled;
}

void OptionButton::clear() {
    _items.clear();
    _selected = -1;
    set_text("");
}

void OptionButton::select(int index) {
    if (index < -1 || index >= get_item_count()) return;
    _selected = index;
    set_text(index >= 0 ? _items[index].text : String());
}

bool OptionButton::is_popup_open() const {
    return _popup.get() != nullptr;
}

void OptionButton::_pressed() {
    if (is_popup_open())
        hide_popup();
    else
        show_popup();
}

void OptionButton::show_popup() {
    if (is_popup_open() || !get_tree() || _items.empty()) return;
    auto* layer = new CanvasLayer();
    layer->set_layer(POPUP_LAYER);
    auto* panel = new PanelContainer();
    auto* list = new VBoxContainer();
    panel->add_child(list);
    layer->add_child(panel);
    for (int i = 0; i < get_item_count(); ++i) {
        auto* b = new Button(_items[i].text);
        b->alignment = HORIZONTAL_ALIGNMENT_LEFT;
        b->set_flat(true);
        b->set_disabled(_items[i].disabled);
        // Looked up again at the press, so the list's button does nothing if this one is gone.
        ObjectRef<OptionButton> self(this);
        b->pressed.connect([self, i] {
            if (OptionButton* o = self.get()) o->_choose(i);
        });
        list->add_child(b);
    }
    get_tree()->get_root()->add_child(layer);
    panel->set_custom_minimum_size(Vector2(get_size().x, 0));
    panel->update_layout();
    // Under the button, where it is on screen.
    panel->set_position(get_global_transform_with_canvas().xform(Vector2(0, get_size().y)));
    // Must be set before get_popup_buttons, which reads it.
    _popup = ObjectRef<CanvasLayer>(layer);
    std::vector<Button*> buttons = get_popup_buttons();
    int focus = _selected >= 0 && _selected < static_cast<int>(buttons.size()) ? _selected : 0;
    if (!buttons.empty()) buttons[focus]->grab_focus();
}

void OptionButton::hide_popup() {
    // Freeing is queued because _choose arrives here from a button inside the layer; the reset
    // makes is_popup_open false at once.
    if (CanvasLayer* layer = _popup.get()) layer->queue_free();
    _popup.reset();
}

std::vector<Button*> OptionButton::get_popup_buttons() const {
    std::vector<Button*> out;
    CanvasLayer* layer = _popup.get();
    if (!layer || layer->get_child_count() == 0) return out;
    // Relies on the nesting built in show_popup: layer, panel, list.
    Node* list = layer->get_child(0)->get_child(0);
    for (Node* n : list->get_children())
        if (auto* b = dynamic_cast<Button*>(n)) out.push_back(b);
    return out;
}

void OptionButton::_choose(int index) {
    hide_popup();
    grab_focus();
    // An item may have been disabled after the list opened; the list closes all the same.
    if (is_item_disabled(index)) return;
    select(index);
    // Emitted last, so listeners see the new selection; picking the current item emits too.
    item_selected.emit(index);
}
