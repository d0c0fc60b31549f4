#include "game/items/player_class.h"

#include "game/items/items.h"

namespace {

const StringName ORLISK{"orlisk"};

}  // namespace

StringName PlayerClass::canonical(const StringName& id) {
    // Profiles and checkpoints from before the sword slinger was renamed still hold the old id.
    if (id == ORLISK) return SWORD_SLINGER;
    if (id == DARK_CLERIC) return CLERIC;
    return id;
}

String PlayerClass::title(const StringName& calling) {
    const CallingRecord* record = DATA.find(canonical(calling));
    return record ? record->title : String("Player");
}

StringName PlayerClass::skill(const StringName& calling, int slot) {
    const SkillRow* row = SKILLS.find(canonical(calling));
    if (row == nullptr || slot < 0 || slot >= static_cast<int>(row->size())) return StringName();
    return (*row)[slot];
}

int PlayerClass::unlock_level(int slot) {
    for (const Unlock& unlock : UNLOCKS) {
        if (unlock.slot == slot) return unlock.level;
    }
    return 1;
}

std::optional<PlayerClass::IconCut> PlayerClass::skill_icon(const StringName& skill) {
    const SkillInfo* info = SKILL_INFO.find(skill);
    if (info == nullptr) return std::nullopt;
    // The sheet's logical path and the region to cut: the drawer loads the sheet once through
    // ResourceLoader and shows the region as an atlas cut-out.
    const SkillIcon& icon = info->icon;
    float half = icon.side * 0.5f;
    return IconCut{icon.sheet, Rect2(icon.centre.x - half, icon.centre.y - half, icon.side, icon.side)};
}

int PlayerClass::gathered(const StringName& calling, const StringName& item, int amount) {
    if (calling == RANGER && (item == Items::WOOD || item == Items::BONE)) return amount * 2;
    return amount;
}

Cost PlayerClass::build_cost(const StringName& calling, const Cost& cost) {
    Cost paid = cost;
    if (calling != ENGINEER || paid.empty()) return paid;
    // The material the cost needs most; on a tie the earlier one in wood, bone, stone order.
    StringName largest;
    int most = 0;
    for (const StringName& material : Items::MATERIALS) {
        if (!paid.has(material)) continue;
        int count = paid.get(material);
        if (largest.empty() || count > most) {
            largest = material;
            most = count;
        }
    }
    // A material needed once stays needed once: the discount never makes something free of it.
    if (!largest.empty() && most > 1) paid.set(largest, most - 1);
    return paid;
}
