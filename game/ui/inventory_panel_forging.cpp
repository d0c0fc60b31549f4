// The pack's forging column: one row per weapon tier of the calling's line, with its price in the pack's
// materials and whether it can be forged now.

#include <array>

#include <fmt/format.h>

#include "engine/io/resource_loader.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/texture_rect.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/ui_style.h"

namespace {

// Keeps the forging rows in step with the player and carries out a forge. _refresh_rows has
// _build_rows remake the rows when the player's role differs from the one shown, then puts the
// held tier through _row_state to set each row's button, note and colours. A press on a row goes
// to craft, which forges through the player or, on a co-op client, asks the session.
// _build_forge_column must have run first, since the rows hang in a list it makes.
const StringName DENY{"deny"};
const StringName HAMMER{"hammer"};
constexpr float ROW_ICON = 36.0f;
constexpr float COST_ICON = 16.0f;
constexpr int FORGE_WIDTH = 84;
constexpr float FORGE_COLUMN_WIDTH = 430.0f;
constexpr float FORGED_LIFT = 70.0f;

// Tiers 0 to 7 come from the table, where 0 is an empty text; others fall back to digits, so 4
// gives IV and 8 gives 8.
String roman(int tier) {
    static const std::array<const char*, 8> NUMERALS = {"", "I", "II", "III", "IV", "V", "VI", "VII"};
    return tier >= 0 && tier < static_cast<int>(NUMERALS.size()) ? NUMERALS[static_cast<size_t>(tier)]
                                                                 : fmt::format("{}", tier);
}

}  // namespace

void InventoryPanel::_build_forge_column(Control* parent) {
    auto* column = new VBoxContainer();
    column->set_name("Forge");
    column->add_theme_constant_override("separation", 6);
    column->set_custom_minimum_size(Vector2(FORGE_COLUMN_WIDTH, 0));
    parent->add_child(column);
    column->add_child(UiStyle::label("WEAPON UPGRADES", 20));
    column->add_child(
        UiStyle::label("Rework your calling's weapon, one tier at a time.\n"
                       "Materials shown: carried / needed",
                       12, UiStyle::MUTED));
    _row_list = new VBoxContainer();
    _row_list->set_name("Rows");
    _row_list->add_theme_constant_override("separation", 4);
    column->add_child(_row_list);
    _no_calling = UiStyle::label(NO_CALLING, 13, UiStyle::MUTED);
    _no_calling->set_name("NoCalling");
    _no_calling->hide();
    column->add_child(_no_calling);
}

void InventoryPanel::_build_rows(const StringName& calling) {
    for (UpgradeRow& row : _rows) {
        // queue_free puts the deletion off, so the old row leaves the list first; otherwise it
        // would still take up room beside the new rows and hold on to a name such as Tier1.
        _row_list->remove_child(row.row);
        row.row->queue_free();
    }
    _rows.clear();
    for (const Items::Recipe& recipe : Items::upgrades_for(calling)) _rows.push_back(_make_row(recipe));
    _no_calling->set_visible(_rows.empty());
}

// Hangs the new row in _row_list itself and returns the pointers that _refresh_rows writes
// through. The amounts and the note stay blank until that refresh.
InventoryPanel::UpgradeRow InventoryPanel::_make_row(const Items::Recipe& recipe) {
    UpgradeRow row;
    row.recipe = recipe;
    auto* frame = new PanelContainer();
    frame->set_name(fmt::format("Tier{}", recipe.tier));
    auto box = UiStyle::panel(Color(1, 1, 1, 0.03f), UiStyle::TEXT.with_alpha(0.1f), 5);
    box->shadow_size = 0;
    box->set_content_margin_all(5);
    frame->add_theme_stylebox_override("panel", box);
    _row_list->add_child(frame);
    row.row = frame;

    auto* line = new HBoxContainer();
    line->add_theme_constant_override("separation", 10);
    frame->add_child(line);
    TextureRect* icon = UiStyle::icon(ResourceLoader::load<Texture2D>(Items::icon(recipe.item)), ROW_ICON);
    icon->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    line->add_child(icon);

    auto* text = new VBoxContainer();
    text->add_theme_constant_override("separation", 1);
    text->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    line->add_child(text);
    text->add_child(
        UiStyle::label(fmt::format("{}  /  TIER {}", Items::display_name(recipe.item), roman(recipe.tier)),
                       14, Items::tier_color(recipe.item)));
    const Items::ToolRecord& stats = Items::tool(recipe.item);
    text->add_child(UiStyle::label(fmt::format("Damage {}   Chop {}   Mine {}   /   Level {}", stats.damage,
                                               stats.chop, stats.mine, recipe.level),
                                   11, UiStyle::MUTED));
    auto* strip = new HBoxContainer();
    strip->add_theme_constant_override("separation", 4);
    text->add_child(strip);
    // Walks the fixed material list rather than the cost, so prices stand in the same order in
    // every row; a material the recipe does not ask for gets neither icon nor label.
    for (const StringName& material : Items::MATERIALS) {
        if (!recipe.cost.has(material)) continue;
        TextureRect* coin = UiStyle::icon(ResourceLoader::load<Texture2D>(Items::icon(material)), COST_ICON);
        coin->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
        strip->add_child(coin);
        Label* amount = UiStyle::label(String(), 12);
        amount->set_custom_minimum_size(Vector2(44, 0));
        strip->add_child(amount);
        row.amounts[material] = amount;
    }
    row.note = UiStyle::label(String(), 12);
    row.note->set_h_size_flags(Control::SIZE_EXPAND_FILL);
    row.note->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
    strip->add_child(row.note);

    row.button = UiStyle::button("Forge", 13);
    row.button->set_custom_minimum_size(Vector2(FORGE_WIDTH, 0));
    row.button->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
    // The button keeps a recipe of its own, because the reference belongs to the caller and the
    // copy in _rows goes when the rows are rebuilt.
    const Items::Recipe pressed = recipe;
    row.button->pressed.connect([this, pressed] { craft(pressed); }, this);
    line->add_child(row.button);
    return row;
}

// The highest tier of the role's line found in the pack, or 0 without a player, a line for the
// role or any of its weapons. Carrying tiers 1 and 3 gives 3.
int InventoryPanel::_held_tier() const {
    const Player* p = _player.get();
    if (!p) return 0;
    const Items::WeaponLine* line = Items::WEAPONS.find(PlayerClass::canonical(p->role));
    if (!line) return 0;
    int held = 0;
    for (const StringName& weapon : *line)
        if (!weapon.empty() && p->inventory->count(weapon) > 0) held = std::max(held, Items::tier(weapon));
    return held;
}

// The first test that fails gives the text, so a row names one obstacle at a time. With tier 2
// held, tier 1 is surpassed, tier 4 waits because 2 < 3, and tier 3 goes on to the level and then
// the price. With nothing held, tier 1 gets that far too, since 0 < 0 is false. The player is read
// unchecked, so the caller must have one.
String InventoryPanel::_row_state(const Items::Recipe& recipe, int held) const {
    const Player* p = _player.get();
    if (held == recipe.tier) return "Owned";
    if (held > recipe.tier) return "Surpassed";
    if (held < recipe.tier - 1)
        return fmt::format("Forge the {} first", Items::display_name(recipe.replaces));
    if (p->level < recipe.level) return fmt::format("Requires level {}", recipe.level);
    if (!p->inventory->can_afford(recipe.cost))
        return "Needs " + Items::describe(p->inventory->shortfall(recipe.cost));
    return String();
}

void InventoryPanel::_refresh_rows() {
    const Player* p = _player.get();
    if (!p) return;
    // Rebuilding only when the role changes keeps the same buttons alive through ordinary
    // refreshes.
    if (!_calling_shown || *_calling_shown != p->role) {
        _calling_shown = p->role;
        _build_rows(p->role);
    }
    const int held = _held_tier();
    for (UpgradeRow& row : _rows) {
        const Items::Recipe& recipe = row.recipe;
        const String state = _row_state(recipe, held);
        const bool ready = state.empty();
        // These compare with the literal texts of _row_state; rewording one there alone would cost
        // the row its button text and colour.
        const bool owned = state == "Owned";
        const bool surpassed = state == "Surpassed";
        const bool waiting = held < recipe.tier - 1;
        row.button->set_disabled(!ready);
        row.button->set_text(owned ? "Owned" : surpassed ? "Done" : "Forge");
        row.button->tooltip_text =
            ready ? String(fmt::format("Forge the {}", Items::display_name(recipe.item))) : state;
        row.note->set_text(ready ? String("Ready to forge") : state);
        const Color tone = ready || owned ? UiStyle::GOOD : surpassed ? UiStyle::MUTED : UiStyle::DANGER;
        row.note->add_theme_color_override("font_color", tone);
        row.row->set_modulate(Color(1, 1, 1, surpassed || waiting ? FADED_ROW : 1.0f));
        for (const auto& [material, label] : row.amounts) {
            // Written for rows already forged as well. Carrying 3 of 5 shows 3/5 in the danger
            // colour; 5 of 5 takes the normal text colour.
            const int carried = p->inventory->count(material);
            const int needed = recipe.cost.get(material);
            label->set_text(fmt::format("{}/{}", carried, needed));
            label->add_theme_color_override("font_color", carried < needed ? UiStyle::DANGER : UiStyle::TEXT);
        }
    }
}

// Puts the question to the player or the host at each press instead of relying on the state the
// row last showed, and refreshes no rows itself.
String InventoryPanel::craft(const Items::Recipe& recipe) {
    Player* p = _player.get();
    if (!p) return String();
    if (_on_client()) {
        // The host forges and answers with a toast; the rows follow when its copy of the pack arrives.
        if (Session* session = Services::session(get_tree())) session->command("craft", Array{recipe.item});
        _set_status("Forging...", UiStyle::MUTED);
        return String();
    }
    const String refusal = p->upgrade_weapon(recipe);
    if (!refusal.empty()) {
        _set_status(refusal, UiStyle::DANGER);
        Sfx::play_ui(DENY, this, -6.0);
        return refusal;
    }
    const String name = Items::display_name(recipe.item);
    _set_status(fmt::format("Forged the {}.", name), UiStyle::GOOD);
    Sfx::play(HAMMER, p, p->get_global_position(), -4.0, 1.2);
    // Screen y grows downward, so taking FORGED_LIFT off raises the text: a player at y 200 gets
    // it at 130.
    CombatFx::float_text(p->get_parent(), p->get_global_position() + Vector2(0.0f, -FORGED_LIFT), "+ " + name,
                         CombatFx::EXPERIENCE, 14, 26.0);
    return String();
}
