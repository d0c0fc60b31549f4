#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/ui/panel.h"

class Label;
class StyleBoxFlat;
class TextureRect;

// One pack slot on screen: the item's icon, its count, an optional key, and a frame that tells whether the
// slot is the selected one, the one picked for a move, or has the keyboard's focus. The pack and the hotbar
// both show their slots with it.
class SlotView : public Panel {
    QCLASS(SlotView, Panel)
public:
    static constexpr float SIZE = 50.0f;
    // The icon leaves this much of the frame around it, both ways.
    static constexpr float ICON_INSET = 12.0f;
    static constexpr Color IDLE_FILL{0.03f, 0.035f, 0.045f, 0.8f};
    static constexpr Color HELD_BORDER{0.7f, 0.9f, 1.0f, 0.95f};
    static constexpr Color FOCUS_BORDER{1.0f, 0.94f, 0.8f};

    explicit SlotView(int64_t index = 0, const String& key_text = String());

    const int64_t index;

    // The state is "selected" (lit), "held" (picked for a move) or anything else (idle).
    void show_item(const StringName& item, int64_t count, const StringName& state = StringName());

    Signal<int64_t> pressed;
    Signal<int64_t> drop_requested;

    // ---- read by tests and the panels ----
    const StringName& get_item() const { return _item; }
    Label* get_count_label() const { return _count; }
    Label* get_key_label() const { return _key; }
    TextureRect* get_icon() const { return _icon; }
    // The frame of the current state, before the focus frame is laid over it.
    std::shared_ptr<StyleBoxFlat> get_state_frame() const { return _state; }
    // The frame drawn now: the state frame, or its focused copy.
    std::shared_ptr<StyleBoxFlat> get_shown_frame() const { return _shown; }

    void _gui_input(const InputEventRef& event) override;

private:
    void _show_frame();

    StringName _item;
    TextureRect* _icon = nullptr;
    Label* _count = nullptr;
    Label* _key = nullptr;
    std::shared_ptr<StyleBoxFlat> _idle;
    std::shared_ptr<StyleBoxFlat> _lit;
    std::shared_ptr<StyleBoxFlat> _held;
    std::shared_ptr<StyleBoxFlat> _state;
    std::shared_ptr<StyleBoxFlat> _shown;
};
