#pragma once

#include <vector>

#include "engine/ui/button.h"

class CanvasLayer;

// A button showing one choice of a list; pressing it opens the list, and picking an item selects it.
class OptionButton : public Button {
    QCLASS(OptionButton, Button)
public:
    OptionButton();
    ~OptionButton() override;
    // An id of -1 takes the item's index.
    void add_item(const String& text, int id = -1);
    int get_item_count() const { return static_cast<int>(_items.size()); }
    String get_item_text(int index) const;
    int get_item_id(int index) const;
    int get_item_index(int id) const;
    void set_item_disabled(int index, bool disabled);
    bool is_item_disabled(int index) const;
    void clear();
    int get_selected() const { return _selected; }
    int get_selected_id() const { return get_item_id(_selected); }
    // Selects without emitting; -1 selects nothing.
    void select(int index);
    bool is_popup_open() const;
    void show_popup();
    void hide_popup();
    // The list's buttons while it is open, for tests and focus.
    std::vector<Button*> get_popup_buttons() const;

    Signal<int> item_selected;

protected:
    void _pressed() override;

private:
    struct Item {
        String text;
        int id;
        bool disabled = false;
    };
    void _choose(int index);
    std::vector<Item> _items;
    int _selected = -1;
    ObjectRef<CanvasLayer> _popup;
};
