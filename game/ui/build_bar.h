#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/string_name.h"
#include "engine/ui/panel_container.h"
#include "game/items/cost.h"

class Blueprint;
class Builder;
class Button;
class Inventory;
class Label;
class StyleBoxFlat;
class Tween;

// Build mode's dock at the bottom of the screen: one card per blueprint with its number key, title, icon
// and price in the player's materials, the reason the spot or the last click is refused (or the chosen
// blueprint's summary), and the controls of the device in use. Clicking a card chooses its blueprint. The
// cards are made once; only what they show changes. The bar lets the pointer through; only the cards
// take clicks.
class BuildBar : public PanelContainer {
    QCLASS(BuildBar, PanelContainer)
public:
    static constexpr Vector2 CARD_SIZE{140.0f, 58.0f};
    static constexpr const char* HINT_BUILD =
        "CLICK / A  Build   \u00b7   drag for a line   \u00b7   Q / LB  Blueprint   \u00b7   R / RB  Rotate  "
        " "
        "\u00b7   ESC / B  Close";
    static constexpr const char* HINT_TOOL =
        "CLICK / A  Dismantle   \u00b7   Q / LB  Blueprint   \u00b7   ESC / B  Close";
    static constexpr const char* TOUCH_HINT_BUILD =
        "Tap / drag to build   \u00b7   ROTATE turns   \u00b7   BUILD closes";
    static constexpr const char* TOUCH_HINT_TOOL = "Tap to dismantle   \u00b7   BUILD closes";
    static constexpr double OFFER_SECONDS = 0.2;
    static constexpr Color SHORT_TINT{0.72f, 0.68f, 0.68f, 0.85f};
    static constexpr Color HOVER_TINT{1.3f, 1.25f, 1.15f};
    static constexpr Color CHOSEN_PULSE{1.2f, 1.15f, 1.05f};
    static constexpr float CHOSEN_PULSE_SCALE = 1.05f;
    static constexpr Color DENIED_PULSE{1.4f, 0.8f, 0.75f};
    static constexpr float DENIED_PULSE_SCALE = 1.12f;
    static constexpr float OPENING_SCALE = 0.96f;
    static constexpr double FADE_SECONDS = 0.16;
    static constexpr double GROW_SECONDS = 0.22;

    BuildBar();

    // Follows build mode and the player's pack from now on.
    void bind(Builder* builder, Inventory* inventory);

    // ---- read by tests ----
    Button* get_card(const Blueprint* blueprint) const;
    // The card's number key as it reads now.
    String get_card_key(const Blueprint* blueprint) const;
    // The amount shown for a material of the card's price; none when the price has none of it.
    Label* get_amount(const Blueprint* blueprint, const StringName& material) const;
    Label* get_status_line() const { return _status_line; }
    Label* get_hint_line() const { return _hint_line; }

    void _process(double delta) override;

private:
    struct Card {
        const Blueprint* blueprint = nullptr;
        Button* button = nullptr;
        Label* key = nullptr;
        std::map<StringName, Label*> amounts;
        bool short_of = false;
        bool hovered = false;
    };

    void _make_card(const Blueprint* blueprint, Control* row);
    void _tint(Card& card);
    void _refresh_offered();
    void _refresh_prices();
    void _on_opened(bool open);
    void _on_selection(const Blueprint* blueprint);
    void _on_denied(const String& reason);
    void _show_status();
    void _set_card_style(Card& card, const std::shared_ptr<StyleBoxFlat>& style);
    static const char* _hint_for(const Blueprint* blueprint);

    ObjectRef<Builder> _builder;
    Inventory* _inventory = nullptr;
    std::vector<Card> _cards;
    double _offer_remaining = OFFER_SECONDS;
    Label* _status_line = nullptr;
    Label* _hint_line = nullptr;
    String _summary;
    String _status;
    std::shared_ptr<Tween> _slide;
    std::shared_ptr<StyleBoxFlat> _idle;
    std::shared_ptr<StyleBoxFlat> _chosen;
};
