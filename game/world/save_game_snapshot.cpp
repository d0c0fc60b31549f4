// Taking a solo run into the checkpoint's one dictionary. The world is rebuilt from its seeds before a
// restore, so only what the seeds cannot give back is taken: the player, the clock, the fire, the atlas
// fog, the counters of the Entity and the wave, the quest chain, the props and structures that can change,
// and the state of the regrowth sites.
#include <algorithm>

#include "engine/core/clock.h"
#include "engine/render/image.h"
#include "engine/scene/node.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/building/blueprint.h"
#include "game/building/structure.h"
#include "game/items/items.h"
#include "game/props/backpack_pickup.h"
#include "game/props/boulder.h"
#include "game/props/campfire.h"
#include "game/props/canopy_fade.h"
#include "game/props/chest.h"
#include "game/props/choppable_tree.h"
#include "game/props/resource_pile.h"
#include "game/props/twine_bush.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_log.h"
#include "game/quests/stray_dog.h"
#include "game/services/groups.h"
#include "game/world/nightmare_wave.h"
#include "game/world/profile_tracker.h"
#include "game/world/regrowth.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/world_map.h"

// Each name is both the property that _fields reads from the clock and the key it is stored under.
// valid_clock looks several of them up by the same spelling, so a rename here has to be matched
// there and in the Survival property.
const std::array<const char*, 9> SaveGame::CLOCK_FIELDS = {
    "night",      "hours", "nightmares_defeated", "nightmare_night", "_hours_struck", "_warned",
    "_modifiers", "speed", "difficulty"};
// valid_quests insists on the first four keys but lets the three about recipes be absent, so a
// record without them still passes.
const std::array<const char*, 7> SaveGame::QUEST_FIELDS = {
    "dog_found",       "cabin_known",  "laboratory_known", "carrying_research",
    "recipes_learned", "recipe_known", "carrying_recipe"};
// valid_fire reads life, max_life and out together: life may not exceed max_life, and a life of
// zero is accepted only with out set.
const std::array<const char*, 5> SaveGame::FIRE_FIELDS = {"fed", "level", "life", "max_life", "out"};
// The keys are the same words _kind gives to trees and log piles, so a saved kind can be matched
// to the scene it came from.
const std::array<std::pair<const char*, const char*>, 3> SaveGame::SCENES = {{
    {"pine", ChoppableTree::PINE},
    {"oak", ChoppableTree::OAK},
    {"logs", ChoppableTree::LOGS},
}};

namespace {

// Only some structures have this property, so has_property is asked before the value is read.
const StringName USES_LEFT("uses_left");

// The field lists differ in length and so in type, while _fields takes one vector type. Only the
// pointers are copied; the literals they point to live as long as the program.
template <size_t N>
std::vector<const char*> listed(const std::array<const char*, N>& names) {
    return std::vector<const char*>(names.begin(), names.end());
}

// The length test must come first: with a text shorter than the tail, the starting offset would
// fall below zero. For a text of 7 characters and a tail of 3, the comparison starts at offset 4.
bool ends_with(const String& text, const char* tail) {
    const String end(tail);
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The player and its inventory must both exist, as neither is tested here; the tracker may be
// null.
Dictionary player_record(const Player* player, const ProfileTracker* tracker) {
    Dictionary record =
        SaveGame::_fields(player, {"position", "role", "health", "experience", "selected_slot"});
    // The position is the node's own: bound as a property it is, but said here so no base class decides.
    record.set("position", player->get_position());
    // Boons are written as plain text, a form valid_player accepts.
    Array boons;
    for (const StringName& boon : player->boons) boons.push_back(String(boon.str()));
    record.set("boons", boons);
    record.set("kills", player->kills);
    // Without a tracker the player's present level counts as the credited one, and the run as not
    // cheated.
    record.set("credited_level", tracker ? tracker->credited_level : player->level);
    record.set("cheated", tracker ? tracker->cheated : false);
    // The timer's name is property and key at once. The cap beside it is not applied here;
    // valid_player reads the same table and refuses a timer above it.
    for (const auto& [timer, cap] : SaveGame::POTION_TIMERS) record.set(timer, player->get(timer));
    const Inventory& pack = *player->inventory;
    Array slots;
    for (const Inventory::Slot& slot : pack.slots) {
        // An empty slot still takes its place in the list as an empty dictionary. Dropping it
        // would shift the later stacks to other slots and break the slot count that
        // valid_belongings demands.
        if (slot.empty()) {
            slots.push_back(Dictionary());
            continue;
        }
        slots.push_back(Dictionary{{"id", slot.id}, {"count", int64_t(slot.count)}});
    }
    record.set("slots", slots);
    Dictionary materials;
    for (const Cost::Entry& entry : pack.materials) materials.set(entry.id, int64_t(entry.count));
    record.set("materials", materials);
    // This number has to agree with the length of the slot list, which valid_belongings works out
    // from it.
    record.set("backpacks", int64_t(pack.backpacks));
    return record;
}

// The pixels are copied, so later changes to the fog do not reach the record. Without an image the
// byte array stays empty, a length valid_map does not accept.
Dictionary map_record(const WorldMap* atlas) {
    const std::shared_ptr<Image>& fog = atlas->get_fog_image();
    PackedByteArray bytes;
    if (fog) bytes.assign(fog->get_data().begin(), fog->get_data().end());
    return Dictionary{{"fog", bytes}, {"explored", atlas->get_explored()}};
}

// The kind must be the one _kind gave for this node, because it picks which properties are read
// into the values. A node that is no Node2D is recorded at the zero position.
Dictionary entity_record(Node* node, const String& kind) {
    auto* placed = object_cast<Node2D>(node);
    Dictionary record{{"kind", kind},
                      {"position", placed ? placed->get_position() : Vector2()},
                      {"values", SaveGame::_fields(node, SaveGame::_entity_fields(kind))}};
    if (auto* structure = object_cast<Structure>(node)) {
        record.set("blueprint", structure->get_blueprint_id());
        // The key is written only for structures that count their uses. spent has already dropped
        // those at zero or below, which fits the minimum of 1 in valid_entity_values.
        if (structure->has_property(USES_LEFT)) record.set("uses", structure->get(USES_LEFT));
    }
    if (auto* tree = object_cast<ChoppableTree>(node)) {
        // Both keys are required of a pine or an oak on loading, so a tree without a canopy gets
        // plain white and no flip instead of missing keys.
        const CanopyFade* canopy = tree->get_canopy();
        record.set("tint", canopy ? canopy->get_modulate() : Color(1.0f, 1.0f, 1.0f, 1.0f));
        record.set("flip", canopy ? canopy->is_flipped_h() : false);
    }
    return record;
}

// Whether a child of Entities is gone in all but name: queued to be freed, gathered, opened, taken, or a
// trap with nothing left to spring.
bool spent(Node* node) {
    if (node->is_queued_for_deletion()) return true;
    if (const auto* pile = object_cast<ResourcePile>(node)) return pile->gathered;
    if (const auto* chest = object_cast<Chest>(node)) return chest->opened;
    // A pack has no flag to read here; having left the interactables group is what marks it as
    // taken.
    if (object_cast<BackpackPickup>(node)) return !node->is_in_group(Groups::INTERACTABLES);
    if (object_cast<Structure>(node) && node->has_property(USES_LEFT))
        return node->get(USES_LEFT).to_int() <= 0;
    // Trees, boulders, bushes and structures without a use count end here: they are left out only
    // when queued to be freed.
    return false;
}

// A missing parent gives an empty list. Children _kind has no word for, such as a ghost structure,
// are passed over.
Array entity_records(Node* entities) {
    Array records;
    if (!entities) return records;
    for (Node* child : entities->get_children()) {
        const String kind = SaveGame::_kind(child);
        if (kind.empty() || spent(child)) continue;
        records.push_back(entity_record(child, kind));
    }
    return records;
}

// Without a Regrowth node the list is empty, which valid_regrowth accepts. The order of the sites
// is kept.
Array site_records(const Regrowth* regrowth) {
    Array records;
    if (!regrowth) return records;
    for (const Regrowth::SiteRecord& site : regrowth->_sites) {
        // The node may be gone by now, so the pointer is tested before use. A node queued to be
        // freed counts as gone, in step with spent, which keeps it out of the entity list.
        const Node* standing = site.node.get();
        records.push_back(
            Dictionary{{"position", site.position},
                       {"emptied", site.emptied},
                       {"occupied", standing != nullptr && !standing->is_queued_for_deletion()}});
    }
    return records;
}

Dictionary follower_record(const Follower* follower) {
    // A follower the chain has not placed yet is saved where it would wait, which nothing reads back.
    if (!follower) return Dictionary{{"state", int64_t(Follower::WAITING)}, {"position", Vector2()}};
    return Dictionary{{"state", follower->get_state_number()}, {"position", follower->get_position()}};
}

// The log must not be null; snapshot makes sure of that before calling.
Dictionary quest_record(const QuestLog* log) {
    Dictionary record = SaveGame::_fields(log, listed(SaveGame::QUEST_FIELDS));
    record.set("cursed", log->cursed);
    Array notes;
    // The order of the notes carries their meaning, since no key goes with them, and valid_quests
    // expects exactly QUEST_SITES of them.
    for (bool read : log->notes_read) notes.push_back(read);
    record.set("notes", notes);
    record.set("station", log->station_built);
    const Barricade* barricade = log->barricade.get();
    // With no barricade node the record holds Barricade::HITS, so the key is there whichever way
    // the run stands.
    record.set("barricade", barricade ? barricade->get_hits() : Barricade::HITS);
    const StrayDog* dog = log->dog.get();
    Dictionary dog_record = follower_record(dog);
    // The dog needs one key more than the alchemist, so it is added to the shared follower record
    // afterwards.
    dog_record.set("guards_cleared", dog ? dog->guards_cleared : false);
    record.set("dog", dog_record);
    record.set("alchemist", follower_record(log->alchemist.get()));
    Array sites;
    for (const QuestLog::Site& site : log->_sites) {
        Array guards;
        for (const ObjectRef<NightmareSpider>& ref : site.guards) {
            const NightmareSpider* guard = ref.get();
            // Dead or vanished guards are skipped, so a raised site can have an empty guard list,
            // and that is a valid record.
            if (!guard || guard->dead) continue;
            guards.push_back(Dictionary{{"breed", guard->get_breed()},
                                        {"variant", guard->get_variant()},
                                        {"health", int64_t(guard->health)},
                                        {"position", guard->get_position()},
                                        {"destination", guard->destination}});
        }
        sites.push_back(
            Dictionary{{"raised", site.raised}, {"done", site.done}, {"guards", guards}});
    }
    record.set("sites", sites);
    return record;
}

}  // namespace

// The first matching type decides. A tree whose scene path ends in Oak is an oak and any other
// tree a pine. An empty result, as for a ghost structure, tells entity_records to leave the node
// out.
String SaveGame::_kind(Node* node) {
    if (object_cast<ChoppableTree>(node)) return ends_with(node->scene_file_path, "Oak") ? "oak" : "pine";
    if (object_cast<Boulder>(node)) return "boulder";
    if (object_cast<TwineBush>(node)) return "bush";
    if (object_cast<Chest>(node)) return "chest";
    if (object_cast<BackpackPickup>(node)) return "backpack";
    if (auto* structure = object_cast<Structure>(node)) return structure->ghost ? "" : "structure";
    if (object_cast<ResourcePile>(node))
        return node->scene_file_path == ChoppableTree::LOGS ? "logs" : "pile";
    return String();
}

// These lists must agree with the checks in valid_entity_values: a required field dropped here
// would make a fresh checkpoint fail. A backpack has no fields, so its values are an empty
// dictionary.
std::vector<const char*> SaveGame::_entity_fields(const String& kind) {
    if (kind == "pine" || kind == "oak") return {"hits", "progress"};
    if (kind == "boulder") return {"form", "hits"};
    if (kind == "chest") return {"rarity"};
    if (kind == "bush") return {"ripe", "_regrow"};
    if (kind == "pile" || kind == "logs") return {"resource", "amount", "title", "glints"};
    if (kind == "structure") return {"health", "facing"};
    return {};
}

// The node must not be null, and the names must be readable through get, not merely be C++
// members.
Dictionary SaveGame::_fields(const Object* node, const std::vector<const char*>& names) {
    Dictionary values;
    for (const char* name : names) values.set(String(name), node->get(StringName(name)));
    return values;
}

// A name missing from the values leaves the node's own value as it was. Properties are set in the
// order of the names, not in that of the dictionary.
void SaveGame::_set_fields(Object* node, const Dictionary& values, const std::vector<const char*>& names) {
    for (const char* name : names)
        if (const Variant* value = values.find(String(name))) node->set(StringName(name), *value);
}

// Reads the running world and changes nothing in it. Nodes are found by path, so renaming one in
// the scene makes its lookup fail.
Dictionary SaveGame::snapshot(Node* world) {
    Node* entities = world->get_node("Entities");
    const auto* player = world->get_node_as<Player>("Entities/Player");
    const auto* fire = world->get_node_as<Campfire>("Entities/Campfire");
    const auto* clock = world->get_node_as<Survival>("Survival");
    const auto* atlas = world->get_node_as<WorldMap>("WorldMap");
    const auto* log = world->get_node_as<QuestLog>("Quests");
    const auto* regrowth = world->get_node_as<Regrowth>("Regrowth");
    const auto* entity = world->get_node_as<TheEntity>("TheEntity");
    const auto* wave = world->get_node_as<NightmareWave>("NightmareWave");
    const auto* tracker = world->get_node_as<ProfileTracker>("ProfileTracker");
    // Any of these missing yields an empty dictionary in place of a partial checkpoint. Regrowth
    // and the tracker are not in the test because their helpers cope with null.
    if (!player || !fire || !clock || !atlas || !log || !entity || !wave) return Dictionary();

    Dictionary clock_record = _fields(clock, listed(CLOCK_FIELDS));
    // This value comes from a method, not a property in CLOCK_FIELDS. valid_clock uses it to
    // decide whether the next Nightmare's night still has to be in range.
    clock_record.set("aubrel", clock->aubrel());
    return Dictionary{
        {"version", VERSION},
        {"saved_at", String(Clock::local_datetime_text())},
        {"player", player_record(player, tracker)},
        {"clock", clock_record},
        {"fire", _fields(fire, listed(FIRE_FIELDS))},
        {"map", map_record(atlas)},
        {"entity_encounters", entity->nightmares_seen},
        {"wave", Dictionary{{"approach", wave->approach}, {"experience_total", wave->experience_total}}},
        {"quests", quest_record(log)},
        {"entities", entity_records(entities)},
        {"regrowth", site_records(regrowth)},
    };
}
