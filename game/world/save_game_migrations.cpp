// Checkpoints written by older builds are brought up to date in place before any rule reads them. Every
// step looks at the kind of what it edits and skips anything unexpected, leaving the refusal to the rules,
// and every step leaves an up-to-date checkpoint exactly as it was, so reading twice is harmless.
#include <algorithm>
#include <limits>
#include <span>

#include "engine/core/variant_codec.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/world/save_game.h"

namespace {

bool is_one_of(const String& name, std::span<const char* const> names) {
    return std::find_if(names.begin(), names.end(), [&](const char* n) { return name == n; }) != names.end();
}

// Adds a counter's value to another counter of the same record, which starts at 0 when absent. A value
// that is no integer, or a sum past the integer's range, leaves both keys for the rules to refuse.
bool merge_count(Dictionary& record, const Variant& from, const StringName& into) {
    const Variant* found = record.find(from);
    const int64_t* moved = found ? found->get_if<int64_t>() : nullptr;
    if (moved == nullptr) return false;
    const Variant held = record.get(into, int64_t(0));
    const int64_t* base = held.get_if<int64_t>();
    int64_t sum = 0;
    if (base == nullptr || __builtin_add_overflow(*base, *moved, &sum)) return false;
    record.erase(from);
    record.set(into, sum);
    return true;
}

Dictionary* dictionary_at(Dictionary& record, const char* key) {
    Variant* value = record.find(key);
    return value ? value->get_if<Dictionary>() : nullptr;
}

Array* array_at(Dictionary& record, const char* key) {
    Variant* value = record.find(key);
    return value ? value->get_if<Array>() : nullptr;
}

// The item an old build's id stands for now, or the empty name when it is current.
StringName renamed_item(const Variant& value) {
    const String name = SaveGame::_name_of(value);
    if (name == "twine") return Items::BONE;
    if (name == "medkit") return Items::MUSHROOM;
    return StringName();
}

void migrate_items_in(Variant& value, int depth);

void migrate_items_in(Dictionary& record, int depth) {
    std::vector<Variant> renamed_keys;
    for (int64_t i = 0; i < record.size(); ++i) {
        Variant& item = record.value_at(i);
        StringName now = renamed_item(item);
        if (!now.empty()) {
            item = now;
        } else {
            migrate_items_in(item, depth + 1);
        }
        if (!renamed_item(record.key_at(i)).empty()) renamed_keys.push_back(record.key_at(i));
    }
    for (const Variant& key : renamed_keys) merge_count(record, key, renamed_item(key));
}

// The walk goes no deeper than the decoder lets a payload nest, so no hand-built value can exhaust the stack.
void migrate_items_in(Variant& value, int depth) {
    if (depth > VariantCodec::MAX_DEPTH) return;
    if (Dictionary* record = value.get_if<Dictionary>()) {
        migrate_items_in(*record, depth);
    } else if (Array* list = value.get_if<Array>()) {
        // Texts in a list are left alone: only records name items.
        for (Variant& item : *list) {
            if (item.get_type() == Variant::DICTIONARY || item.get_type() == Variant::ARRAY)
                migrate_items_in(item, depth + 1);
        }
    }
}

// Old material ids fold into `stone`: their counters are added to it, their slots and piles renamed.
void fold_into_stone(Dictionary& data, std::span<const char* const> old_ids) {
    Dictionary* player = dictionary_at(data, "player");
    if (player == nullptr) return;
    if (Dictionary* materials = dictionary_at(*player, "materials")) {
        std::vector<Variant> folded;
        for (const Variant& key : materials->keys())
            if (is_one_of(SaveGame::_name_of(key), old_ids)) folded.push_back(key);
        for (const Variant& key : folded) merge_count(*materials, key, Items::STONE);
    }
    if (Array* slots = array_at(*player, "slots")) {
        for (Variant& slot : *slots) {
            Dictionary* record = slot.get_if<Dictionary>();
            if (record == nullptr) continue;
            if (Variant* id = record->find("id"); id && is_one_of(SaveGame::_name_of(*id), old_ids))
                *id = Items::STONE;
        }
    }
}

}  // namespace

String SaveGame::_name_of(const Variant& value) {
    if (const String* text = value.get_if<String>()) return *text;
    if (const StringName* name = value.get_if<StringName>()) return name->str();
    return String();
}

void SaveGame::_migrate(Dictionary& data) {
    if (Dictionary* clock = dictionary_at(data, "clock");
        clock && clock->has("_next_nightmare") && !clock->has("nightmare_night")) {
        clock->erase("_next_nightmare");
        const Variant night = clock->get("night", int64_t(1));
        const int64_t* number = night.get_if<int64_t>();
        // A night that is no integer is refused by the rules; the sum must not pass the integer's range.
        int64_t next = std::numeric_limits<int64_t>::max();
        if (number && *number <= next - 2) next = *number + 2;
        clock->set("nightmare_night", number ? Variant(next) : Variant(int64_t(3)));
    }
    _migrate_items(data);
    _migrate_stone(data);
    _migrate_obsidian(data);
    if (Dictionary* player = dictionary_at(data, "player")) {
        if (Variant* role = player->find("role"); role && _name_of(*role) == "orlisk")
            *role = PlayerClass::SWORD_SLINGER;
    }
    if (Dictionary* quests = dictionary_at(data, "quests")) {
        for (const auto& [old_key, new_key] : RENAMED_QUEST_KEYS) {
            if (!quests->has(old_key)) continue;
            const Variant value = quests->get(old_key);
            quests->erase(old_key);
            quests->set(new_key, value);
        }
    }
}

void SaveGame::_migrate_items(Dictionary& data) {
    migrate_items_in(data, 0);
}

void SaveGame::_migrate_stone(Dictionary& data) {
    fold_into_stone(data, OLD_STONES);
    Array* entities = array_at(data, "entities");
    if (entities == nullptr) return;
    for (int64_t i = entities->size() - 1; i >= 0; --i) {
        Dictionary* entry = (*entities)[i].get_if<Dictionary>();
        if (entry == nullptr) continue;
        if (is_one_of(_name_of(entry->get("blueprint")), REMOVED_BLUEPRINTS)) {
            entities->remove_at(i);
            continue;
        }
        Dictionary* values = dictionary_at(*entry, "values");
        if (values == nullptr) continue;
        Variant* resource = values->find("resource");
        if (resource == nullptr || !is_one_of(_name_of(*resource), OLD_STONES)) continue;
        *resource = Items::STONE;
        Variant* title = values->find("title");
        const String* text = title ? title->get_if<String>() : nullptr;
        if (text && text->starts_with("crushed ")) *title = String("crushed stone");
    }
}

void SaveGame::_migrate_obsidian(Dictionary& data) {
    static const char* const SCRAP[] = {"scrap"};
    fold_into_stone(data, SCRAP);
    Array* entities = array_at(data, "entities");
    if (entities == nullptr) return;
    for (int64_t i = entities->size() - 1; i >= 0; --i) {
        const Dictionary* entry = (*entities)[i].get_if<Dictionary>();
        if (entry && _name_of(entry->get("kind")) == "scrap") entities->remove_at(i);
    }
}
