#include "game/items/boons.h"

#include "engine/io/resource_loader.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace {

// The boon named by a value: interned text is looked up as it is; plain text through the catalogue's own
// spellings, so a foreign name from a file or a peer is never interned. Empty when the value names none.
StringName boon_of(const Variant& value) {
    if (const StringName* name = value.get_if<StringName>()) {
        return Boons::DATA.has(*name) ? *name : StringName();
    }
    const String* text = value.get_if<String>();
    if (text == nullptr) return StringName();
    static const std::unordered_map<std::string_view, StringName> by_text = [] {
        std::unordered_map<std::string_view, StringName> map;
        for (const auto& row : Boons::DATA) map.emplace(row.id.str(), row.id);
        return map;
    }();
    auto it = by_text.find(*text);
    return it == by_text.end() ? StringName() : it->second;
}

// How many entries of a loadout name a boon with the flag; a boon listed twice counts twice.
int count_with(const std::vector<StringName>& ids, bool Boons::BoonRecord::*flag) {
    int count = 0;
    for (const StringName& id : ids) {
        const Boons::BoonRecord* record = Boons::DATA.find(id);
        if (record != nullptr && record->*flag) ++count;
    }
    return count;
}

bool is_bare(const String& icon) {
    return icon.find('/') == String::npos;
}

}  // namespace

bool Boons::exists(const Variant& id) {
    return !boon_of(id).empty();
}

String Boons::title(const StringName& id) {
    const BoonRecord* record = DATA.find(id);
    return record ? record->title : String("Unknown");
}

String Boons::icon(const StringName& id) {
    const BoonRecord* record = DATA.find(id);
    if (record == nullptr) return FALLBACK_ICON;
    String path = is_bare(record->icon) ? ICONS + record->icon : record->icon;
    // A picture missing from the resources shows as the fallback icon rather than the loader's placeholder.
    return ResourceLoader::exists(path) ? path : FALLBACK_ICON;
}

Boons::Rarity Boons::rarity(const StringName& id) {
    const BoonRecord* record = DATA.find(id);
    return record ? record->rarity : COMMON;
}

int Boons::cost(const StringName& id) {
    return RARITY_COSTS[rarity(id)];
}

Color Boons::color(const StringName& id) {
    return RARITY_COLORS[rarity(id)];
}

String Boons::kind_text(const StringName& id) {
    const BoonRecord* record = DATA.find(id);
    return record ? RARITY_NAMES[record->rarity] + " " + record->kind : String();
}

Boons::Stats Boons::stats(const std::vector<StringName>& ids) {
    Stats sum;
    for (const StringName& id : ids) {
        const BoonRecord* record = DATA.find(id);
        if (record == nullptr) continue;
        const Stats& s = record->stats;
        sum.health += s.health;
        sum.damage += s.damage;
        sum.gather += s.gather;
        sum.bite_heal += s.bite_heal;
        sum.might += s.might;
        sum.speed += s.speed;
        sum.experience += s.experience;
        sum.cooldown += s.cooldown;
        sum.regen += s.regen;
    }
    // Health may come out below zero (a blood frenzy alone): only the cooldown share is capped.
    sum.cooldown = std::min(sum.cooldown, COOLDOWN_CAP);
    return sum;
}

Cost Boons::items(const std::vector<StringName>& ids) {
    Cost sum;
    for (const StringName& id : ids) {
        const BoonRecord* record = DATA.find(id);
        if (record == nullptr) continue;
        for (const Cost::Entry& entry : record->items) sum.set(entry.id, sum.get(entry.id) + entry.count);
    }
    return sum;
}

int Boons::tempers(const std::vector<StringName>& ids) {
    return count_with(ids, &BoonRecord::temper);
}

bool Boons::shift_haste(const std::vector<StringName>& ids) {
    return count_with(ids, &BoonRecord::shift_haste) > 0;
}

bool Boons::raises_watch(const std::vector<StringName>& ids) {
    return count_with(ids, &BoonRecord::watch) > 0;
}

std::vector<StringName> Boons::sanitized(const Variant& value) {
    std::vector<StringName> kept;
    const Array* list = value.get_if<Array>();
    if (list == nullptr) return kept;
    for (const Variant& entry : *list) {
        if (static_cast<int>(kept.size()) >= LOADOUT) break;
        StringName id = boon_of(entry);
        // Duplicates stay: a stash may hold the same boon more than once.
        if (!id.empty()) kept.push_back(id);
    }
    return kept;
}

std::array<double, 4> Boons::weights(int64_t depth) {
    // The pass leans toward rarer boons for its first 30 pages and no further. A depth below 0 cannot
    // come from turning pages; it is read as none turned, so no weight ever goes below its base.
    double lean = static_cast<double>(std::clamp<int64_t>(depth, 0, 30)) * 0.6;
    return {std::max(12.0, RARITY_WEIGHTS[COMMON] - 1.5 * lean), RARITY_WEIGHTS[UNCOMMON],
            RARITY_WEIGHTS[RARE] + 0.9 * lean, RARITY_WEIGHTS[VERY_RARE] + 0.6 * lean};
}

StringName Boons::pick(double real, uint32_t whole, int64_t depth, const StringName& calling) {
    std::array<double, 4> w = weights(depth);
    double total = w[0] + w[1] + w[2] + w[3];
    double value = real * total;
    // A draw of exactly the total walks past every tier and lands on the rarest.
    Rarity chosen = VERY_RARE;
    for (int tier = COMMON; tier <= VERY_RARE; ++tier) {
        if (value < w[tier]) {
            chosen = static_cast<Rarity>(tier);
            break;
        }
        value -= w[tier];
    }
    std::vector<StringName> candidates;
    for (const auto& row : DATA) {
        const BoonRecord& record = row.value;
        if (record.rarity != chosen) continue;
        if (!record.calling.empty() && record.calling != calling) continue;
        candidates.push_back(row.id);
    }
    // Every tier holds boons that belong to no calling, so this guards only against a broken table.
    if (candidates.empty()) return StringName();
    return candidates[whole % candidates.size()];
}
