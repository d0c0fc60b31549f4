/*
 * Shows one card per catalog blueprint and keeps the cards in step with the builder and the
 * inventory. The cards are made once in the constructor; later refreshes only hide, number, price
 * and tint them. After bind, the builder's signals drive opening, selection and the status line,
 * while inventory changes redo the prices. A click on a card only asks the builder to select, and
 * the highlight follows when the builder reports the selection back. While the bar is visible a
 * timer also rechecks which blueprints are offered.
 */
#include "game/ui/build_bar.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/io/resource_loader.h"
#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/building/inventory.h"
#include "game/items/items.h"
#include "game/ui/touch_controls.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(BuildBar)

namespace {

const Color WHITE(1, 1, 1, 1);
constexpr float CARD_ICON = 36.0f;
constexpr float PRICE_ICON = 14.0f;
constexpr int CARD_INSET = 5;

// The duplicate is a separate box, so a look derived from it can be altered without touching the
// first.
std::shared_ptr<StyleBoxFlat> copy_of(const StyleBoxFlat& box) {
    return std::static_pointer_cast<StyleBoxFlat>(box.duplicate());
}

HBoxContainer* row_of(int separation) {
    auto* row = new HBoxContainer();
    row->add_theme_constant_override("separation", separation);
    row->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return row;
}

}  // namespace

BuildBar::BuildBar() {
    set_name("BuildBar");
    // Only the cards take clicks; around them the pointer reaches the world, where the building happens.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
    auto box = UiStyle::panel();
    box->set_content_margin(SIDE_TOP, 8);
    box->set_content_margin(SIDE_BOTTOM, 7);
    add_theme_stylebox_override("panel", box);

    _idle = UiStyle::panel(Color(1, 1, 1, 0.03f), UiStyle::TEXT.with_alpha(0.1f), 5);
    _idle->shadow_size = 0;
    _idle->set_content_margin_all(6);
    _chosen = copy_of(*_idle);
    _chosen->bg_color = UiStyle::ACCENT.with_alpha(0.18f);
    _chosen->border_color = UiStyle::ACCENT.with_alpha(0.9f);
    _chosen->set_border_width_all(2);

    auto* column = new VBoxContainer();
    column->add_theme_constant_override("separation", 5);
    column->set_mouse_filter(MOUSE_FILTER_IGNORE);
    add_child(column);
    HBoxContainer* cards = row_of(6);
    cards->set_name("Cards");
    column->add_child(cards);
    // Cards for the whole catalog are built up front, including blueprints not on offer yet;
    // _refresh_offered decides which are seen.
    for (const Blueprint* blueprint : Blueprint::catalog()) _make_card(blueprint, cards);

    _status_line = UiStyle::label(String(), 13);
    _status_line->set_name("Status");
    _status_line->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    column->add_child(_status_line);
    _hint_line = UiStyle::label(TouchControls::wanted() ? TOUCH_HINT_BUILD : HINT_BUILD, 11, UiStyle::MUTED);
    _hint_line->set_name("Hint");
    _hint_line->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    column->add_child(_hint_line);

    // Starts hidden and transparent, so the first opening has something to fade from.
    hide();
    set_modulate(Color(1, 1, 1, 0));
}

void BuildBar::_make_card(const Blueprint* blueprint, Control* row) {
    Card card;
    card.blueprint = blueprint;
    auto* button = new Button();
    button->set_name(fmt::format("Card_{}", blueprint->id.str()));
    button->set_custom_minimum_size(CARD_SIZE);
    // The cards take no keyboard focus, which leaves key presses to the game.
    button->set_focus_mode(FOCUS_NONE);
    button->set_default_cursor_shape(CURSOR_POINTING_HAND);
    button->tooltip_text = blueprint->summary;
    row->add_child(button);
    card.button = button;

    HBoxContainer* inside = row_of(6);
    button->add_child(inside);
    // A plain button does not lay out its children, so the row is stretched over it by anchors and
    // then inset by 5 pixels left and right. The rows ignore the pointer so that clicks reach the
    // button beneath.
    inside->set_anchors_and_offsets_preset(PRESET_FULL_RECT);
    inside->set_offset(SIDE_LEFT, CARD_INSET);
    inside->set_offset(SIDE_RIGHT, -CARD_INSET);
    TextureRect* icon = UiStyle::icon(ResourceLoader::load<Texture2D>(blueprint->icon), CARD_ICON);
    icon->set_v_size_flags(SIZE_SHRINK_CENTER);
    inside->add_child(icon);

    auto* text = new VBoxContainer();
    text->add_theme_constant_override("separation", 2);
    text->set_mouse_filter(MOUSE_FILTER_IGNORE);
    text->set_v_size_flags(SIZE_SHRINK_CENTER);
    inside->add_child(text);
    HBoxContainer* heading = row_of(5);
    text->add_child(heading);
    PanelContainer* cap = UiStyle::key_cap(String());
    heading->add_child(cap);
    // Relies on the key cap having its label as first child. The text stays blank until
    // _refresh_offered numbers the card.
    card.key = object_cast<Label>(cap->get_child(0));
    heading->add_child(UiStyle::label(blueprint->title, 13));

    HBoxContainer* price = row_of(3);
    text->add_child(price);
    if (blueprint->is_tool()) price->add_child(UiStyle::label("refunds half", 11, UiStyle::MUTED));
    // Walking the fixed material list, not the blueprint's cost, gives the prices the same order
    // on every card.
    for (const StringName& material : Items::MATERIALS) {
        if (!blueprint->cost.has(material)) continue;
        TextureRect* coin = UiStyle::icon(ResourceLoader::load<Texture2D>(Items::icon(material)), PRICE_ICON);
        coin->set_v_size_flags(SIZE_SHRINK_CENTER);
        price->add_child(coin);
        // Created empty and remembered by material, so _refresh_prices can fill it in later.
        Label* amount = UiStyle::label(String(), 13);
        price->add_child(amount);
        card.amounts[material] = amount;
    }

    // The index this card will have once it is pushed below. The hover handlers keep the index
    // because a pointer or reference into the vector would dangle when it grows, so nothing else
    // may be pushed in between.
    const size_t at = _cards.size();
    button->pressed.connect(
        [this, blueprint] {
            // Chosen even when it cannot be paid for: the status line then says what is missing.
            if (Builder* b = _builder.get()) b->select(blueprint);
        },
        this);
    button->mouse_entered.connect(
        [this, at] {
            _cards[at].hovered = true;
            _tint(_cards[at]);
        },
        this);
    button->mouse_exited.connect(
        [this, at] {
            _cards[at].hovered = false;
            _tint(_cards[at]);
        },
        this);
    _cards.push_back(card);
    // Styles the stored card; both copies point to the same button.
    _set_card_style(_cards.back(), _idle);
}

// One style covers all the button states, so a chosen card keeps its look under the pointer or
// when pressed. Hovering is shown by _tint instead.
void BuildBar::_set_card_style(Card& card, const std::shared_ptr<StyleBoxFlat>& style) {
    for (const char* state : {"normal", "hover", "pressed", "focus", "disabled"})
        card.button->add_theme_stylebox_override(state, style);
}

void BuildBar::_tint(Card& card) {
    // The two tints are multiplied, so a card that is both unaffordable and hovered shows both
    // effects, and one that is neither stays white.
    const Color base = card.short_of ? SHORT_TINT : WHITE;
    const Color hover = card.hovered ? HOVER_TINT : WHITE;
    card.button->set_modulate(Color(base.r * hover.r, base.g * hover.g, base.b * hover.b, base.a * hover.a));
}

// Either argument may be null: the missing side is not connected, and the price refresh stops
// early until both are there.
void BuildBar::bind(Builder* builder, Inventory* inventory) {
    _builder = ObjectRef<Builder>(builder);
    _inventory = inventory;
    if (builder) {
        builder->opened_changed.connect(this, &BuildBar::_on_opened);
        builder->selection_changed.connect(this, &BuildBar::_on_selection);
        builder->status_changed.connect(
            [this](const String& text) {
                // An empty text clears the refusal, and the summary of the chosen blueprint shows
                // again.
                _status = text;
                _show_status();
            },
            this);
        builder->denied.connect([this](const String& reason, const Cost&) { _on_denied(reason); }, this);
    }
    if (inventory)
        inventory->changed.connect([this](const StringName&, int, int) { _refresh_prices(); }, this);
    // No signal has arrived yet, so the cards are brought up to date by hand.
    _refresh_prices();
}

// Drops a selection that is no longer offered before the cards are updated, so the player cannot
// keep building from a card that has vanished.
void BuildBar::_refresh_offered() {
    Builder* builder = _builder.get();
    if (!builder) return;
    const std::vector<const Blueprint*> offered = builder->options();
    if (builder->selected && std::find(offered.begin(), offered.end(), builder->selected) == offered.end())
        builder->deselect();
    for (Card& card : _cards) {
        const auto found = std::find(offered.begin(), offered.end(), card.blueprint);
        // With A, B and C in the catalog and only A and C offered, C's card is numbered 2. A
        // hidden card keeps its old text.
        card.button->set_visible(found != offered.end());
        // Numbered among the offered ones, as build mode's number keys count them.
        if (found != offered.end()) card.key->set_text(fmt::format("{}", found - offered.begin() + 1));
    }
}

void BuildBar::_refresh_prices() {
    // Comes before the inventory check, so the offer is refreshed even with a builder alone.
    _refresh_offered();
    const Builder* builder = _builder.get();
    if (!builder || !_inventory) return;
    for (Card& card : _cards) {
        // The price is asked of the builder each time and not read from the blueprint, so the
        // labels show what the builder currently reports.
        const Cost price = builder->cost(card.blueprint);
        card.short_of = !_inventory->can_afford(price);
        _tint(card);
        // Each material is judged alone. With a price of 10 wood and 5 stone against 7 wood and 9
        // stone in hand, only the 10 turns to the danger colour, while the card as a whole is
        // tinted as short.
        for (const auto& [material, label] : card.amounts) {
            const int amount = price.get(material);
            label->set_text(fmt::format("{}", amount));
            label->add_theme_color_override(
                "font_color", _inventory->count(material) < amount ? UiStyle::DANGER : UiStyle::TEXT);
        }
    }
}

void BuildBar::_on_opened(bool open) {
    // An unfinished opening must stop first, or it would go on changing the opacity and scale of a
    // bar that was closed or reopened.
    if (_slide) _slide->kill();
    _slide.reset();
    if (!open) {
        // At once, leaving the opacity where it was: the next opening fades from there.
        hide();
        return;
    }
    _refresh_offered();
    // The offer was refreshed just above, so the timer starts over with a full interval.
    _offer_remaining = OFFER_SECONDS;
    show();
    // The pivot is the middle of the lower edge, so the bar grows upwards from where it stands.
    set_pivot_offset(Vector2(get_size().x / 2.0f, get_size().y));
    set_scale(Vector2(OPENING_SCALE, OPENING_SCALE));
    _slide = create_tween();
    if (!_slide) return;
    _slide->set_parallel(true);
    _slide->tween_property(this, "modulate", WHITE, FADE_SECONDS);
    _slide->tween_property(this, "scale", Vector2(1, 1), GROW_SECONDS)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
}

// A null blueprint matches no card, so all of them return to the idle look and the summary is
// emptied.
void BuildBar::_on_selection(const Blueprint* blueprint) {
    for (Card& card : _cards) {
        const bool chosen = card.blueprint == blueprint;
        _set_card_style(card, chosen ? _chosen : _idle);
        if (chosen) UiStyle::pulse(card.button, CHOSEN_PULSE, CHOSEN_PULSE_SCALE);
    }
    _summary = blueprint ? blueprint->summary : String();
    // Chosen anew at each selection, because tools and buildings have different hints and touch
    // play has its own pair.
    _hint_line->set_text(_hint_for(blueprint));
    _show_status();
}

const char* BuildBar::_hint_for(const Blueprint* blueprint) {
    const bool tool = blueprint && blueprint->is_tool();
    if (TouchControls::wanted()) return tool ? TOUCH_HINT_TOOL : TOUCH_HINT_BUILD;
    return tool ? HINT_TOOL : HINT_BUILD;
}

// The reason stays on the status line until the builder sends another status or refusal.
void BuildBar::_on_denied(const String& reason) {
    _status = reason;
    _show_status();
    UiStyle::pulse(_status_line, DENIED_PULSE, DENIED_PULSE_SCALE);
}

void BuildBar::_show_status() {
    // A status text that is not empty takes precedence over the summary and is drawn in the danger
    // colour.
    const bool refused = !_status.empty();
    _status_line->set_text(refused ? _status : _summary);
    _status_line->add_theme_color_override("font_color", refused ? UiStyle::DANGER : UiStyle::TEXT);
}

void BuildBar::_process(double delta) {
    // The timer stands still while the bar is hidden; opening it refreshes the offer anyway.
    if (!is_visible()) return;
    _offer_remaining = std::max(0.0, _offer_remaining - delta);
    if (_offer_remaining > 0.0) return;
    // Restarts from a full interval and drops any overshoot, so a long frame causes one refresh
    // and not several.
    _offer_remaining = OFFER_SECONDS;
    _refresh_offered();
}

// Gives nullptr for a blueprint that has no card. A card that is merely hidden is still returned.
Button* BuildBar::get_card(const Blueprint* blueprint) const {
    for (const Card& card : _cards)
        if (card.blueprint == blueprint) return card.button;
    return nullptr;
}

String BuildBar::get_card_key(const Blueprint* blueprint) const {
    for (const Card& card : _cards)
        if (card.blueprint == blueprint) return card.key->get_text();
    return String();
}

Label* BuildBar::get_amount(const Blueprint* blueprint, const StringName& material) const {
    for (const Card& card : _cards)
        if (card.blueprint == blueprint) {
            // A material outside the blueprint's cost has no label, which gives nullptr just as an
            // unknown blueprint does.
            const auto found = card.amounts.find(material);
            return found == card.amounts.end() ? nullptr : found->second;
        }
    return nullptr;
}
