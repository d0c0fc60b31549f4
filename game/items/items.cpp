/*
 * Answers questions about items by looking ids up in the constant tables and falling back to a
 * default when a row is missing. Carried items are described by DATA and held tools by TOOLS, so
 * one id may have a row in both, or in just one. Weapon lines are found by canonical calling and
 * paired with the forging steps to build recipes. Nothing here changes state.
 */
#include "game/items/items.h"

#include <algorithm>

#include <fmt/format.h>

#include "game/items/player_class.h"

namespace {

// A tier t wears the colour at t - 1, so tools without a tier share the colour of tier 1.
int tier_index(int tier) {
    // Tier 0 gives -1, raised to 0; tier 7 gives 6, the last colour.
    return std::clamp(tier - 1, 0, 6);
}

int prestige_step(int64_t prestige) {
    // Prestige 12 gives step 2, and 30 or more stays at 6. Clamping in 64 bits comes before the
    // narrowing, so a huge value cannot wrap.
    return static_cast<int>(std::clamp<int64_t>(prestige / 5, 0, 6));
}

}  // namespace

bool Items::ToolRecord::operator==(const ToolRecord& o) const {
    return style == o.style && action == o.action && tier == o.tier && damage == o.damage && chop == o.chop &&
           mine == o.mine && reach == o.reach && repair == o.repair && hint == o.hint;
}

bool Items::Recipe::operator==(const Recipe& o) const {
    // Cost equality ignores entry order, so the same items listed differently still match.
    return item == o.item && replaces == o.replaces && level == o.level && cost == o.cost && tier == o.tier;
}

std::vector<Items::Recipe> Items::upgrades_for(const StringName& calling) {
    std::vector<Recipe> recipes;
    const WeaponLine* line = WEAPONS.find(PlayerClass::canonical(calling));
    if (line == nullptr) return recipes;
    // `t` is the tier being forged, while the line counts from 0: at t = 2, weapon [1] replaces
    // weapon [0] at the price of UPGRADES[2].
    for (std::size_t t = 2; t <= line->size(); ++t) {
        const ForgeStep& step = UPGRADES[t];
        recipes.push_back({(*line)[t - 1], (*line)[t - 2], step.level, step.cost, static_cast<int>(t)});
    }
    return recipes;
}

StringName Items::class_weapon(const StringName& calling) {
    const WeaponLine* line = WEAPONS.find(PlayerClass::canonical(calling));
    return line ? (*line)[0] : FISTS;
}

int Items::tier(const StringName& id) {
    const ToolRecord* record = TOOLS.find(id);
    return record ? record->tier : 0;
}

String Items::display_name(const StringName& id) {
    // Bare hands have no DATA row, so the fallback below would show the raw id.
    if (id == FISTS) return "Bare hands";
    const ItemRecord* record = DATA.find(id);
    // An id without a row keeps its own name, so a stray id still reads as something in a text.
    return record ? record->name : id.str();
}

String Items::icon(const StringName& id) {
    // The logical path: whoever draws it loads it through ResourceLoader, whose cache shares one image.
    const ItemRecord* record = DATA.find(id);
    return record ? record->icon : String();
}

bool Items::is_equipment(const StringName& id) {
    const ItemRecord* record = DATA.find(id);
    return record != nullptr && record->tool;
}

int Items::stack_size(const StringName& id) {
    const ItemRecord* record = DATA.find(id);
    if (record == nullptr) return STACK;
    // Equipment stays single even if its row sets a stack.
    if (record->tool) return 1;
    return record->stack > 0 ? record->stack : STACK;
}

int Items::heal(const StringName& id) {
    const ItemRecord* record = DATA.find(id);
    return record ? record->heal : 0;
}

const Items::ToolRecord& Items::tool(const StringName& id) {
    const ToolRecord* record = TOOLS.find(id);
    // The fallback needs the bare hands' row to stay in TOOLS, since its pointer is dereferenced
    // directly.
    return record ? *record : *TOOLS.find(FISTS);
}

String Items::describe(const Cost& cost) {
    std::vector<String> parts;
    for (const StringName& material : MATERIALS) {
        // Tests for the entry, not its count, so a material set to 0 is still listed.
        if (cost.has(material))
            parts.push_back(fmt::format("{} {}", cost.get(material), display_name(material)));
    }
    for (const Cost::Entry& entry : cost) {
        // Materials were written by the first pass and would otherwise appear twice.
        if (std::find(MATERIALS.begin(), MATERIALS.end(), entry.id) != MATERIALS.end()) continue;
        parts.push_back(fmt::format("{} {}", entry.count, display_name(entry.id)));
    }
    String text;
    for (const String& part : parts) {
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

bool Items::is_consumable(const StringName& id) {
    return heal(id) > 0 || is_potion(id);
}

bool Items::is_potion(const StringName& id) {
    const ItemRecord* record = DATA.find(id);
    return record != nullptr && !record->potion.empty();
}

String Items::potion_effect(const StringName& id) {
    const ItemRecord* record = DATA.find(id);
    return record ? record->potion : String();
}

Color Items::tier_color(const StringName& id) {
    // An id without a tool record has tier 0 and so gets the first colour.
    return TIER_COLORS[tier_index(tier(id))];
}

Color Items::prestige_tint(int64_t prestige) {
    return PRESTIGE_TINTS[prestige_step(prestige)];
}

String Items::prestige_icon(int64_t prestige) {
    // The logical path, loaded and shared through ResourceLoader's cache like the item icons.
    return fmt::format("assets/ui/prestige/{}.png", PRESTIGE_COINS[prestige_step(prestige)]);
}
