// The rules every checkpoint must pass before anything reads it. The payload comes from a file anyone can
// edit, so every kind, count, range and number is checked here, and a single broken field refuses the
// whole checkpoint rather than restoring a world half from the file and half from guesses.
#include <cmath>
#include <cstdint>

#include "game/actors/nightmare_spider.h"
#include "game/building/blueprint.h"
#include "game/building/inventory.h"
#include "game/items/boons.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/props/campfire.h"
#include "game/quests/quest_log.h"
#include "game/world/map_area.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/world_map.h"

namespace {

using Type = Variant::Type;
using Schema = std::vector<std::pair<const char*, Type>>;

// The atlas keeps one pixel for every SCALE world pixels across and down, four bytes a pixel.
constexpr auto ATLAS_SCALE = static_cast<int64_t>(WorldMap::SCALE);
// Whole-number division drops a partial pixel at the edge: a side of 1003 at a scale of 10 would
// give 100.
constexpr int64_t ATLAS_WIDTH = static_cast<int64_t>(MapArea::RECT.size.x) / ATLAS_SCALE;
constexpr int64_t ATLAS_HEIGHT = static_cast<int64_t>(MapArea::RECT.size.y) / ATLAS_SCALE;
// Used twice in valid_map: times four as the exact length of the fog, and as the most pixels that
// can be explored.
constexpr int64_t ATLAS_PIXELS = ATLAS_WIDTH * ATLAS_HEIGHT;
constexpr auto POTION_RECIPES = static_cast<int64_t>(QuestLog::RECIPES.size());
// A clock's next Nightmare lies at most the longest gap beyond the last night.
constexpr int64_t LAST_NIGHTMARE_NIGHT = Survival::NIGHTS + Survival::NIGHTMARE_GAP_MAX;
// Both the site list and the note list must have exactly this length.
constexpr int64_t QUEST_SITES = 3;
// The states run from 0 to 2, so valid_follower takes one less than this as its upper end.
constexpr int64_t FOLLOWER_STATES = 3;  // waiting, following, home
// Rarities are numbered from 0, so 6 is the highest that passes.
constexpr int64_t CHEST_RARITIES = 7;

// Stands in for a missing key. It has to outlive every call, because at returns a reference to it.
const Variant NOTHING;

// Lets a missing key and a value of the wrong kind fail in the same way, since get_if on the empty
// value finds nothing. The reference may point into the record, so it must not be kept once the
// record changes.
const Variant& at(const Dictionary& record, const char* key) {
    const Variant* value = record.find(key);
    return value ? *value : NOTHING;
}

// Null means either absent or of another kind. Callers that dereference the result directly must
// have checked the kind with _has_types first.
const Dictionary* dictionary_at(const Dictionary& record, const char* key) {
    return at(record, key).get_if<Dictionary>();
}

const Array* array_at(const Dictionary& record, const char* key) {
    return at(record, key).get_if<Array>();
}

// Absent and wrong kinds both read as 0, so this alone cannot prove that a key is there. Where 0
// is an allowed value, the kind has to be checked separately.
int64_t int_of(const Dictionary& record, const char* key) {
    const int64_t* value = at(record, key).get_if<int64_t>();
    return value ? *value : 0;
}

// The same holds for 0.0, which is why valid_hours relies on valid_clock having already checked
// that hours is a real number.
double real_of(const Dictionary& record, const char* key) {
    const double* value = at(record, key).get_if<double>();
    return value ? *value : 0.0;
}

// Both ends belong to the range, and an absent key or another kind is refused, so no separate kind
// check is needed beside it.
bool int_in(const Dictionary& record, const char* key, int64_t low, int64_t high) {
    const int64_t* value = at(record, key).get_if<int64_t>();
    return value && *value >= low && *value <= high;
}

// A key that may be absent: absent passes, present must be of the kind.
bool optional_kind(const Dictionary& record, const char* key, Type kind) {
    const Variant* value = record.find(key);
    return value == nullptr || value->get_type() == kind;
}

// Range tests alone would let a NaN through, because every ordered comparison with it is false.
// This also refuses a value that is no vector at all.
bool finite_vector(const Variant& value) {
    const Vector2* v = value.get_if<Vector2>();
    return v && std::isfinite(v->x) && std::isfinite(v->y);
}

// An id held as a text or a name, found in a catalogue without interning what a file says.
template <class Table>
bool catalogue_has(const Table& table, const Variant& value) {
    if (const StringName* name = value.get_if<StringName>()) return table.has(*name);
    const String* text = value.get_if<String>();
    if (text == nullptr) return false;
    for (const auto& row : table)
        if (row.id.str() == *text) return true;
    return false;
}

// Covers the numbers and flags of the player; place, role and items are left to valid_belongings.
bool valid_player(const Dictionary& player) {
    if (!SaveGame::_has_types(player, {{"health", Type::INT},
                                       {"experience", Type::INT},
                                       {"selected_slot", Type::INT},
                                       {"backpacks", Type::INT}}))
        return false;
    for (const auto& [key, cap] : SaveGame::POTION_TIMERS) {
        // An absent timer counts as 0.0 and passes. One that is present must be a real number from
        // 0 up to and including its cap; a whole number is refused as the wrong kind.
        const Variant timer = player.get(key, 0.0);
        const double* seconds = timer.get_if<double>();
        if (seconds == nullptr || !std::isfinite(*seconds) || *seconds < 0.0 || *seconds > cap) return false;
    }
    // A living player has at least 1 health. There is no upper limit here.
    if (int_of(player, "health") < 1 || int_of(player, "experience") < 0) return false;
    if (!int_in(player, "selected_slot", 0, Inventory::HOTBAR - 1)) return false;
    // The list may be absent, but if present it may hold no more than the loadout allows. Each
    // entry is checked to be text or a name before it is looked up.
    if (const Variant* boons = player.find("boons")) {
        const Array* list = boons->get_if<Array>();
        if (list == nullptr || list->size() > Boons::LOADOUT) return false;
        for (const Variant& boon : *list)
            if (!boon.is_string() || !Boons::exists(boon)) return false;
    }
    for (const char* key : {"kills", "credited_level"}) {
        const Variant* value = player.find(key);
        // The pointer is null both for an absent key and for a wrong kind, so the next line asks
        // for the value again to let only the absent one pass.
        const int64_t* count = value ? value->get_if<int64_t>() : nullptr;
        if (value && (count == nullptr || *count < 0)) return false;
    }
    if (!optional_kind(player, "cheated", Type::BOOL)) return false;
    return true;
}

bool valid_belongings(const Dictionary& player) {
    // Near edges of the world belong to it and far edges do not, as everywhere else in the game.
    const Vector2* position = at(player, "position").get_if<Vector2>();
    // Must come before the comparisons below: it rules out a null pointer, which they dereference,
    // and a NaN, which they would accept. In a world from 0 to 100 across, they take 0 and 99.9
    // but refuse 100.
    if (!finite_vector(at(player, "position"))) return false;
    const Rect2& world = MapArea::RECT;
    if (position->x < world.position.x || position->x >= world.position.x + world.size.x ||
        position->y < world.position.y || position->y >= world.position.y + world.size.y)
        return false;
    const Variant& role = at(player, "role");
    // An empty role passes; any other has to be in the class table.
    if (!role.is_string() || (!SaveGame::_name_of(role).empty() && !catalogue_has(PlayerClass::DATA, role)))
        return false;
    const Array* slots = array_at(player, "slots");
    // The backpack count is bounded before it is multiplied below, so a huge number cannot
    // overflow the sum.
    if (slots == nullptr || !int_in(player, "backpacks", 0, Inventory::MAX_BACKPACKS)) return false;
    // With two backpacks the list must hold BASE_SLOTS plus twice BACKPACK_SLOTS entries, empty
    // slots included.
    if (slots->size() != Inventory::BASE_SLOTS + int_of(player, "backpacks") * Inventory::BACKPACK_SLOTS)
        return false;
    if (const Variant* materials = player.find("materials")) {
        const Dictionary* counters = materials->get_if<Dictionary>();
        if (counters == nullptr) return false;
        // Keys are compared as text with the known materials. A count of zero is allowed, unlike
        // in a slot.
        for (int64_t i = 0; i < counters->size(); ++i) {
            const String name = SaveGame::_name_of(counters->key_at(i));
            bool material = false;
            for (const StringName& id : Items::MATERIALS) material = material || id.str() == name;
            const int64_t* count = counters->value_at(i).get_if<int64_t>();
            if (!material || count == nullptr || *count < 0) return false;
        }
    }
    for (const Variant& slot : *slots) {
        const Dictionary* stack = slot.get_if<Dictionary>();
        if (stack == nullptr) return false;
        // An empty dictionary is how player_record writes an empty slot, so it passes without an
        // id or a count.
        if (stack->empty()) continue;
        const Variant& id = at(*stack, "id");
        // The lookup goes before to_string_name, so only ids the catalogue already knows are
        // turned into names, and stack_size is asked only about real items.
        if (!catalogue_has(Items::DATA, id)) return false;
        const int64_t stack_size = Items::stack_size(id.to_string_name());
        // A stack of zero is refused because an empty slot has its own form.
        if (!int_in(*stack, "count", 1, stack_size)) return false;
    }
    return true;
}

// The range of night and hours is not checked here but in valid_hours, which has to run after
// this.
bool valid_clock(const Dictionary& clock) {
    if (!SaveGame::_has_types(clock, {{"night", Type::INT},
                                      {"nightmares_defeated", Type::INT},
                                      {"nightmare_night", Type::INT},
                                      {"_hours_struck", Type::INT},
                                      {"hours", Type::FLOAT},
                                      {"speed", Type::FLOAT},
                                      {"_warned", Type::BOOL},
                                      {"_modifiers", Type::DICTIONARY}}))
        return false;
    if (!optional_kind(clock, "aubrel", Type::BOOL)) return false;
    const double speed = real_of(clock, "speed");
    // A speed of zero is refused along with negative and endless ones.
    if (!std::isfinite(speed) || speed <= 0.0) return false;
    // After the last dawn no Nightmare is planned any more, so the next one may lie anywhere.
    if (!clock.get("aubrel", false).to_bool()) {
        const int64_t next = int_of(clock, "nightmare_night");
        // The next Nightmare must lie strictly ahead: on night 4, night 5 is the earliest that
        // passes. The upper end itself is allowed.
        if (next <= int_of(clock, "night") || next > LAST_NIGHTMARE_NIGHT) return false;
    }
    // The dereference depends on the schema above, which has already proved that _modifiers is a
    // dictionary. An empty one passes.
    for (const Variant& modifier : dictionary_at(clock, "_modifiers")->values()) {
        const double* value = modifier.get_if<double>();
        if (value == nullptr || !std::isfinite(*value)) return false;
    }
    return true;
}

// Fuel and its limit are judged together, so a change to one rule has to keep the other in view.
bool valid_fire(const Dictionary& fire) {
    if (!SaveGame::_has_types(
            fire,
            {{"fed", Type::INT}, {"level", Type::INT}, {"life", Type::FLOAT}, {"max_life", Type::FLOAT}}))
        return false;
    const double life = real_of(fire, "life");
    const double max_life = real_of(fire, "max_life");
    if (int_of(fire, "fed") < 0 || !int_in(fire, "level", 1, Campfire::MAX_LEVEL)) return false;
    // A full fire, with life equal to max_life, passes. The finite tests are needed because a NaN
    // would fail none of the comparisons.
    if (!std::isfinite(life) || !std::isfinite(max_life) || life < 0.0 || life > max_life) return false;
    if (!optional_kind(fire, "out", Type::BOOL)) return false;
    // A fire with nothing left to burn is out; a lit one with no fuel would never go out.
    return life != 0.0 || fire.get("out", false).to_bool();
}

// Nights count from 1 and include the last. Hours start at 0 and stop short of NIGHT_HOURS, so a
// value exactly at the end is refused.
bool valid_hours(const Dictionary& clock) {
    const double hours = real_of(clock, "hours");
    return int_in(clock, "night", 1, Survival::NIGHTS) && std::isfinite(hours) && hours >= 0.0 &&
           hours < Survival::NIGHT_HOURS;
}

// The length must match exactly, not merely fit: an atlas of 100 by 50 would have 5000 pixels and
// need 20000 bytes.
bool valid_map(const Dictionary& map) {
    const PackedByteArray* fog = at(map, "fog").get_if<PackedByteArray>();
    return fog && static_cast<int64_t>(fog->size()) == ATLAS_PIXELS * 4 &&
           int_in(map, "explored", 0, ATLAS_PIXELS);
}

// The entry holds what belongs to the record itself, such as tint, uses and blueprint, while
// values holds the properties listed by _entity_fields. A new kind needs a branch here, or its
// checkpoints are refused.
bool valid_entity_values(const String& kind, const Dictionary& entry, const Dictionary& values) {
    if (kind == "pine" || kind == "oak") {
        return SaveGame::_has_types(values, {{"hits", Type::INT}, {"progress", Type::INT}}) &&
               SaveGame::_has_types(entry, {{"tint", Type::COLOR}, {"flip", Type::BOOL}});
    }
    // The rarity may be absent, but one that is present must be in range.
    if (kind == "chest") return !values.has("rarity") || int_in(values, "rarity", 0, CHEST_RARITIES - 1);
    if (kind == "boulder") {
        // The form is either 0 or 1; the hits are checked for their kind only.
        return SaveGame::_has_types(values, {{"hits", Type::INT}, {"form", Type::INT}}) &&
               int_in(values, "form", 0, 1);
    }
    if (kind == "bush") return SaveGame::_has_types(values, {{"ripe", Type::BOOL}, {"_regrow", Type::FLOAT}});
    if (kind == "structure") {
        if (!SaveGame::_has_types(values, {{"health", Type::INT}, {"facing", Type::INT}})) return false;
        // INT64_MAX means there is no upper limit. At least one use must be left, since a
        // structure with none is never written by entity_records.
        if (entry.has("uses") && !int_in(entry, "uses", 1, INT64_MAX)) return false;
        // Only a blueprint of the catalogue that builds something can have stood in the world.
        const Variant blueprint = entry.get("blueprint", StringName());
        // Checked before the name is taken, so a blueprint of some other kind never reaches the
        // search.
        if (!blueprint.is_string()) return false;
        const String name = SaveGame::_name_of(blueprint);
        for (const Blueprint* record : Blueprint::catalog())
            if (record->id.str() == name) return record->id != Blueprint::DISMANTLE;
        return false;
    }
    if (kind == "pile" || kind == "logs") {
        // The amount needs no entry in the schema below because int_in already checks its kind. An
        // empty pile is refused.
        return int_in(values, "amount", 1, INT64_MAX) &&
               SaveGame::_has_types(values, {{"title", Type::STRING}, {"glints", Type::BOOL}}) &&
               catalogue_has(Items::DATA, at(values, "resource"));
    }
    // A backpack has nothing further to check, and any kind not handled above ends here as a
    // refusal.
    return kind == "backpack";
}

// Stops at the first bad entry and refuses the whole list. An empty list is valid.
bool valid_entities(const Array& entities) {
    for (const Variant& item : entities) {
        const Dictionary* entry = item.get_if<Dictionary>();
        if (entry == nullptr || !finite_vector(at(*entry, "position"))) return false;
        const Dictionary* values = dictionary_at(*entry, "values");
        // Values must be present even where they hold nothing, as with a backpack. The kind has to
        // be text or a name before _name_of is asked for it.
        if (values == nullptr || !at(*entry, "kind").is_string()) return false;
        if (!valid_entity_values(SaveGame::_name_of(at(*entry, "kind")), *entry, *values)) return false;
    }
    return true;
}

bool valid_regrowth(const Array& sites) {
    for (const Variant& item : sites) {
        const Dictionary* site = item.get_if<Dictionary>();
        if (site == nullptr ||
            !SaveGame::_has_types(
                *site, {{"position", Type::VECTOR2}, {"emptied", Type::INT}, {"occupied", Type::BOOL}}))
            return false;
    }
    return true;
}

// Takes a pointer so that the null from a failed dictionary_at can be handed straight in and
// refused.
bool valid_follower(const Dictionary* follower) {
    return follower && int_in(*follower, "state", 0, FOLLOWER_STATES - 1) &&
           finite_vector(at(*follower, "position"));
}

// Breed and variant are held below their counts. A health under 1 is refused because quest_record
// writes no dead guards.
bool valid_guard(const Variant& item) {
    const Dictionary* guard = item.get_if<Dictionary>();
    return guard &&
           SaveGame::_has_types(*guard,
                                {{"breed", Type::INT}, {"variant", Type::INT}, {"health", Type::INT}}) &&
           int_in(*guard, "breed", 0, NightmareSpider::BREED_COUNT - 1) &&
           int_in(*guard, "variant", 0, NightmareSpider::VARIANT_COUNT - 1) &&
           int_of(*guard, "health") >= 1 && finite_vector(at(*guard, "position")) &&
           finite_vector(at(*guard, "destination"));
}

// The order matters: the schema comes first, and the references, lengths and entries below all
// rest on it.
bool valid_quests(const Dictionary& quests) {
    if (!optional_kind(quests, "cursed", Type::BOOL)) return false;
    if (!SaveGame::_has_types(quests, {{"dog_found", Type::BOOL},
                                       {"cabin_known", Type::BOOL},
                                       {"laboratory_known", Type::BOOL},
                                       {"carrying_research", Type::BOOL},
                                       {"station", Type::BOOL},
                                       {"barricade", Type::INT},
                                       {"dog", Type::DICTIONARY},
                                       {"alchemist", Type::DICTIONARY},
                                       {"sites", Type::ARRAY},
                                       {"notes", Type::ARRAY}}))
        return false;
    const Array& sites = *array_at(quests, "sites");
    const Array& notes = *array_at(quests, "notes");
    // Sites and notes are told apart only by their place in the list, so a shorter or longer one
    // could not be matched.
    if (sites.size() != QUEST_SITES || notes.size() != QUEST_SITES) return false;
    // Absent passes. The upper end is the number of recipes itself, so having learned all of them
    // is valid.
    if (quests.has("recipes_learned") && !int_in(quests, "recipes_learned", 0, POTION_RECIPES)) return false;
    if (!optional_kind(quests, "recipe_known", Type::BOOL) ||
        !optional_kind(quests, "carrying_recipe", Type::BOOL))
        return false;
    for (const Variant& note : notes)
        if (note.get_type() != Type::BOOL) return false;
    const Dictionary* dog = dictionary_at(quests, "dog");
    // This refuses a null dog before the next line dereferences it.
    if (!valid_follower(dog) || !valid_follower(dictionary_at(quests, "alchemist"))) return false;
    if (at(*dog, "guards_cleared").get_type() != Type::BOOL) return false;
    for (const Variant& item : sites) {
        const Dictionary* site = item.get_if<Dictionary>();
        if (site == nullptr ||
            !SaveGame::_has_types(*site,
                                  {{"raised", Type::BOOL}, {"done", Type::BOOL}, {"guards", Type::ARRAY}}))
            return false;
        const Array& guards = *array_at(*site, "guards");
        // The limit holds for each site on its own and is checked before the guards are gone
        // through one by one.
        if (guards.size() > SaveGame::MAX_GUARDS) return false;
        for (const Variant& guard : guards)
            if (!valid_guard(guard)) return false;
    }
    return true;
}

}  // namespace

// An absent key reads as the empty value and so fails any kind asked for. Keys outside the schema
// are ignored, and a whole number does not pass for a real one.
bool SaveGame::_has_types(const Dictionary& record, const std::vector<std::pair<const char*, Type>>& schema) {
    for (const auto& [key, kind] : schema) {
        const Type held = at(record, key).get_type();
        // A name may be held as a text of the same characters; a text that must be one stays strict.
        if (held != kind && !(kind == Type::STRING_NAME && held == Type::STRING)) return false;
    }
    return true;
}

// The data is not const because _migrate gets it first, so the caller's dictionary may be changed
// even when the answer is no.
bool SaveGame::_valid(Dictionary& data) {
    _migrate(data);
    // Tested after _migrate, so what counts is the version the data has by then. Equal low and
    // high ends allow only the current one.
    if (!int_in(data, "version", VERSION, VERSION)) return false;
    if (!_has_types(data, {{"player", Type::DICTIONARY},
                           {"clock", Type::DICTIONARY},
                           {"fire", Type::DICTIONARY},
                           {"quests", Type::DICTIONARY},
                           {"map", Type::DICTIONARY},
                           {"wave", Type::DICTIONARY},
                           {"entities", Type::ARRAY},
                           {"regrowth", Type::ARRAY}}))
        return false;
    const Array& entities = *array_at(data, "entities");
    const Array& regrowth = *array_at(data, "regrowth");
    // The lists are limited in length before the loops that walk them, so an oversized one is
    // refused at once.
    if (entities.size() > MAX_RECORDS || regrowth.size() > MAX_RECORDS) return false;
    const Dictionary& player = *dictionary_at(data, "player");
    const Dictionary& clock = *dictionary_at(data, "clock");
    if (!valid_player(player)) return false;
    if (!_has_types(data, {{"saved_at", Type::STRING}, {"entity_encounters", Type::INT}})) return false;
    if (!_has_types(*dictionary_at(data, "wave"),
                    {{"approach", Type::FLOAT}, {"experience_total", Type::INT}}))
        return false;
    // The checks run from left to right and stop at the first failure. valid_hours must stay
    // behind valid_clock, or a missing hours value would read as 0.0 and pass.
    return valid_belongings(player) && valid_clock(clock) && valid_fire(*dictionary_at(data, "fire")) &&
           valid_hours(clock) && valid_map(*dictionary_at(data, "map")) && valid_entities(entities) &&
           valid_regrowth(regrowth) && valid_quests(*dictionary_at(data, "quests"));
}
