// Putting a checkpoint back into a world that has just been built from its seeds, stage by stage. The
// file is outside input: the rules refuse it whole before anything changes, and the few values they leave
// open are only set in range here.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/the_entity.h"
#include "game/building/blueprint.h"
#include "game/building/structure.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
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
#include "game/quests/quest_pickup.h"
#include "game/quests/stray_dog.h"
#include "game/world/follow_camera.h"
#include "game/world/map_area.h"
#include "game/world/nightmare_wave.h"
#include "game/world/profile_tracker.h"
#include "game/world/regrowth.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "game/world/world_map.h"

namespace {

const StringName USES_LEFT("uses_left");
const StringName NIGHTMARES("nightmares");
// A bush restored bare shrinks by these across and down.
constexpr Vector2 BARE_SHRINK{0.86f, 0.72f};

// Positions exactly as saved; a -0 and a 0 are the same spot.
using Spot = std::pair<float, float>;
// The pair is a map key compared by exact value, so a site and an entity meet only when both
// coordinates are equal to the last bit. A NaN has no order and must never become a key.
Spot spot_of(Vector2 p) {
    return {p.x, p.y};
}

// Answers a reference into `record`, or one shared empty dictionary when the key is missing or
// holds another kind, so callers can read on without a null check. The reference is good only
// while `record` lives and is not changed.
const Dictionary& dictionary_of(const Dictionary& record, const char* key) {
    static const Dictionary NONE;
    const Variant* value = record.find(key);
    const Dictionary* inner = value ? value->get_if<Dictionary>() : nullptr;
    return inner ? *inner : NONE;
}

// The list counterpart of `dictionary_of`: a missing or wrong-kind value reads as an empty list,
// so a loop over it simply does nothing.
const Array& array_of(const Dictionary& record, const char* key) {
    static const Array NONE;
    const Variant* value = record.find(key);
    const Array* inner = value ? value->get_if<Array>() : nullptr;
    return inner ? *inner : NONE;
}

// Turns a fixed table of field names into the vector that `_fields` and `_set_fields` take. Only
// the pointers are copied, not the characters.
template <size_t N>
std::vector<const char*> listed(const std::array<const char*, N>& names) {
    return std::vector<const char*>(names.begin(), names.end());
}

// Only the near edges of the world belong to it; a spot on a far edge, or a huge real, is moved inside so
// no grid or atlas lookup ever turns it into a cell that is not there.
Vector2 inside_world(Vector2 p) {
    const Vector2 clamped = MapArea::clamp(p);
    // The largest float below the far edge. Were that edge at 1000, a spot at 1000 or beyond would
    // land at about 999.99994, still in the last cell rather than one past it.
    const float right = std::nextafter(MapArea::RECT.position.x + MapArea::RECT.size.x, -INFINITY);
    const float bottom = std::nextafter(MapArea::RECT.position.y + MapArea::RECT.size.y, -INFINITY);
    return Vector2(std::min(clamped.x, right), std::min(clamped.y, bottom));
}

// A missing key reads as the origin, which is then held inside the world like any other spot.
// Guards pass "destination" to read their second spot by the same rule.
Vector2 saved_spot(const Dictionary& record, const char* key = "position") {
    return inside_world(record.get(key, Vector2()).to_vector2());
}

// Stage 2: everything saved is rebuilt, and creatures are not saved, so both go now, not at the end of the
// frame, leaving the previews of build mode where they are.
void clear_entities(Node* entities) {
    // The list is copied first, because `free` takes a child out of `entities` while the loop is
    // still running. The player and the campfire are children too and are used after this, so
    // `_kind` must answer empty for them.
    const std::vector<Node*> children = entities->get_children();
    for (Node* child : children)
        if (!SaveGame::_kind(child).empty() || object_cast<NightmareSpider>(child)) child->free();
}

// Makes the node for one record without adding it to the tree; the caller places it and hands it
// to its parent. An unknown kind, an unknown blueprint or a scene whose root is no Node2D gives
// nullptr, and the caller then skips the record.
Node2D* create_entity(const String& kind, const Dictionary& record, const Dictionary& values, Vector2 at) {
    for (const auto& [name, scene] : SaveGame::SCENES)
        if (kind == name) return object_cast<Node2D>(SceneRegistry::instantiate(scene));
    if (kind == "pile")
        return ResourcePile::of(values.get("resource", Items::WOOD).to_string_name(),
                                values.get("amount", int64_t(1)).to_int());
    if (kind == "boulder") return new Boulder();
    if (kind == "bush") return new TwineBush();
    if (kind == "backpack") return new BackpackPickup();
    if (kind == "chest") {
        auto* chest = new Chest();
        // The rarity is worked out from the spot, so `at` must already be the final position held
        // inside the world.
        chest->set_rarity(Chest::rarity_at(at));
        return chest;
    }
    if (kind == "structure") {
        const Blueprint* blueprint = Blueprint::find(record.get("blueprint", StringName()).to_string_name());
        return blueprint ? blueprint->create(values.get("facing", int64_t(0)).to_int()) : nullptr;
    }
    return nullptr;
}

// A structure's values held to what it can show: at least 1 health (a wrecked one would stand again and
// refund on every click of build mode) and at most its maximum, and a facing its blueprint has.
Dictionary structure_values(const Structure& structure, Dictionary values) {
    // With a maximum of 200, a saved 0 becomes 1 and a saved 500 becomes 200. The inner `max`
    // keeps the upper bound from falling below the lower one, which `std::clamp` does not allow.
    if (const Variant* health = values.find("health"); health && health->get_type() == Variant::INT)
        values.set("health",
                   std::clamp<int64_t>(health->to_int(), 1, std::max<int64_t>(1, structure.max_health)));
    // Written even when the record has no facing, which then counts as 0. A structure without a
    // blueprint keeps whatever was saved.
    if (structure.blueprint)
        values.set("facing", structure.blueprint->reduce_facing(values.get("facing", int64_t(0)).to_int()));
    return values;
}

// Rebuilds each record in the saved order and notes in `lookup` which node stands at which spot,
// for `restore_regrowth` to link its sites to.
void rebuild_entities(Node* entities, Player* player, const Array& records,
                      std::map<Spot, ObjectRef<Node>>& lookup) {
    for (const Variant& item : records) {
        // Dereferenced without a check because `_valid` has already refused a list holding
        // anything but dictionaries; this must not run on unchecked data.
        const Dictionary& record = *item.get_if<Dictionary>();
        const String kind = SaveGame::_name_of(record.get("kind"));
        const Vector2 at = saved_spot(record);
        Dictionary values = dictionary_of(record, "values");
        Node2D* entity = create_entity(kind, record, values, at);
        // A skipped record leaves no entry in `lookup`, so a regrowth site at that spot ends up
        // without a node.
        if (!entity) continue;
        const std::vector<const char*> fields = SaveGame::_entity_fields(kind);
        auto* structure = object_cast<Structure>(entity);
        if (structure) {
            structure->builder = ObjectRef<Node>(player);
            values = structure_values(*structure, values);
        }
        // Before entering, so start-up builds the right form (a boulder's, a pile's glint); after, to undo
        // what start-up resets (a structure fills its health).
        entity->set_position(at);
        SaveGame::_set_fields(entity, values, fields);
        entities->add_child(entity);
        SaveGame::_set_fields(entity, values, fields);
        // Set after entering the tree, so start-up cannot overwrite it, and only on nodes that
        // have such a property.
        if (const Variant* uses = record.find("uses"); uses && entity->has_property(USES_LEFT))
            entity->set(USES_LEFT, *uses);
        // Comes after the second pass over the fields, when the health is the saved one and no
        // longer the full one from start-up.
        if (structure) structure->apply_worn_tint();
        if (auto* tree = object_cast<ChoppableTree>(entity))
            if (CanopyFade* canopy = tree->get_canopy()) {
                // Without a saved tint the canopy gets plain white, which leaves its colours
                // unchanged, and without a saved flip it is not mirrored.
                canopy->set_modulate(record.get("tint", Color(1.0f, 1.0f, 1.0f, 1.0f)).to_color());
                canopy->set_flip_h(record.get("flip", false).to_bool());
            }
        // `ripe` is read only once the fields are in place. The shrink multiplies the scale the
        // sprite already has, so a bush at scale 1 ends at 0.86 by 0.72 and a larger one keeps its
        // proportion.
        if (auto* bush = object_cast<TwineBush>(entity); bush && !bush->ripe && bush->_sprite) {
            bush->_sprite->set_self_modulate(TwineBush::BARE);
            bush->_sprite->set_scale(bush->_sprite->get_scale() * BARE_SHRINK);
        }
        // Where two entities share a spot the later one replaces the earlier, the opposite of the
        // regrowth records, where the first is kept.
        lookup[spot_of(at)] = ObjectRef<Node>(entity);
    }
}

void restore_regrowth(Regrowth* regrowth, const Array& records,
                      const std::map<Spot, ObjectRef<Node>>& lookup) {
    // The first record at each spot, as the sites are matched to records in their order.
    std::map<Spot, const Dictionary*> saved;
    for (const Variant& item : records) {
        const Dictionary* record = item.get_if<Dictionary>();
        const Vector2 at = record->get("position").to_vector2();
        // The rules leave a site's spot open; one that is not a number matches no site and has no order.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
        // `emplace` does nothing when the key is already there, which is what keeps the first
        // record of a spot.
        saved.emplace(spot_of(at), record);
    }
    for (size_t i = 0; i < regrowth->_sites.size(); ++i) {
        Regrowth::SiteRecord& site = regrowth->_sites[i];
        // The node the site held dates from the building of the world and may just have been freed
        // by `clear_entities`. Dropping it first means that a site with no record, or one saved as
        // unoccupied, ends with no node.
        site.node.reset();
        const auto found = saved.find(spot_of(site.position));
        if (found == saved.end()) continue;
        site.emptied = found->second->get("emptied").to_int();
        if (!found->second->get("occupied").to_bool()) continue;
        // A site saved as occupied gets its node only if an entity was really rebuilt at that
        // spot; otherwise it stays empty, and the check below keeps `_watch` from being called for
        // nothing.
        if (const auto standing = lookup.find(spot_of(site.position)); standing != lookup.end())
            site.node = standing->second;
        if (site.node.get()) regrowth->_watch(i);
    }
}

// The order matters: boons, role and experience are in place before `apply_level` runs, and the
// signals go out last, so listeners read finished values such as the new `max_health`.
void restore_player(Player* player, const Dictionary& saved) {
    player->take_boons(saved.get("boons", Array()));
    player->set_position(saved_spot(saved));
    player->role = PlayerClass::canonical(saved.get("role").to_string_name());
    if (PlayerAnimation* figure = player->animation()) figure->set_calling(player->role);
    player->health = saved.get("health").to_int();
    player->experience = saved.get("experience").to_int();
    player->kills = saved.get("kills", int64_t(0)).to_int();
    // A timer missing from the record is set to 0 rather than left alone, so nothing carries over
    // from the freshly built player.
    for (const auto& [timer, cap] : SaveGame::POTION_TIMERS) player->set(timer, saved.get(timer, 0.0));
    player->apply_level();

    Inventory& pack = *player->inventory;
    pack.backpacks = static_cast<int>(saved.get("backpacks").to_int());
    pack.slots.clear();
    for (const Variant& item : array_of(saved, "slots")) {
        const Dictionary& slot = *item.get_if<Dictionary>();
        // An empty dictionary stands for an empty slot and is kept as one. With slots axe, empty,
        // bow, the bow stays at index 2, and `selected_slot` still points at the right item.
        if (slot.empty()) {
            pack.slots.push_back(Inventory::Slot{});
            continue;
        }
        pack.slots.push_back(
            Inventory::Slot{slot.get("id").to_string_name(), static_cast<int>(slot.get("count").to_int())});
    }
    // Starts from an empty cost, so a material the checkpoint does not name is not left over from
    // the new pack. A saved counter of 3000000000 is stored as 2147483647.
    pack.materials = Cost();
    const Dictionary& materials = dictionary_of(saved, "materials");
    for (int64_t i = 0; i < materials.size(); ++i)
        // A counter beyond what the pack can count is held at its most.
        pack.materials.set(materials.key_at(i).to_string_name(),
                           static_cast<int>(std::min<int64_t>(materials.value_at(i).to_int(), INT_MAX)));
    // Runs once both slots and materials are filled and before any signal, so the counts sent
    // below are those of the settled pack.
    pack.absorb_materials();
    // Sent for each known item, including those with a count of 0, so a listener still showing an
    // older count is corrected too.
    for (const auto& row : Items::DATA) pack.changed.emit(row.id, pack.count(row.id), 0);
    pack.capacity_changed.emit(pack.size());
    pack.slots_changed.emit();

    // Chosen afresh even when it is the slot already selected, so the weapon in hand is the saved one.
    player->selected_slot = -1;
    player->select_slot(saved.get("selected_slot").to_int());
    player->health_changed.emit(player->health, player->max_health);
    player->experience_changed.emit(player->experience);
    World::set_flag(player->get_tree(), World::PLAYER_CLASS, player->role);
}

void restore_clock(Survival* clock, Regrowth* regrowth, const Dictionary& saved) {
    std::vector<const char*> fields;
    // Compared by characters, not by pointer. With three levels, 0 to 2 are taken, while a saved
    // 3, a negative number or a real drops the field from the list, and the clock keeps the
    // difficulty it has.
    for (const char* field : SaveGame::CLOCK_FIELDS) {
        // The difficulty is checked by no rule of the file: only one the clock knows is taken.
        if (std::string_view(field) == "difficulty") {
            const Variant* level = saved.find(field);
            if (!level || level->get_type() != Variant::INT || level->to_int() < 0 ||
                level->to_int() >= Survival::DIFFICULTY_LEVELS)
                continue;
        }
        fields.push_back(field);
    }
    SaveGame::_set_fields(clock, saved, fields);
    // The modifier is not read from the checkpoint but worked out again from the defeated count,
    // so it has to follow the fields.
    clock->set_modifier(NIGHTMARES, Survival::nightmare_haste(clock->nightmares_defeated));
    // Brings the regrowth to the same hour as the clock, so the two count on from one point.
    if (regrowth) regrowth->_hour = clock->_hours_struck;
    if (saved.get("aubrel", false).to_bool()) clock->resume_aubrel();
    clock->clock_changed.emit(clock->night, clock->hours);
    clock->speed_changed.emit(clock->speed);
}

void restore_fire(Campfire* fire, const Dictionary& saved) {
    SaveGame::_set_fields(fire, saved, listed(SaveGame::FIRE_FIELDS));
    // The signals are sent only after all the fields are set, so no listener sees a half-restored
    // fire.
    fire->life_changed.emit(fire->life, fire->max_life);
    fire->fed_changed.emit(fire->fed, fire->level);
    fire->level_changed.emit(fire->level);
}

void restore_follower(Follower* follower, const Dictionary& saved, Player* player) {
    // Sets state, place and leader whatever the state is; the leader is the live player, since a
    // reference cannot come from the file.
    follower->set_state_number(saved.get("state").to_int());
    follower->set_position(saved_spot(saved));
    follower->leader = ObjectRef<Node2D>(player);
}

void restore_quests(QuestLog* log, const Dictionary& saved, Player* player, const Campfire* fire) {
    SaveGame::_set_fields(log, saved, listed(SaveGame::QUEST_FIELDS));
    if (saved.get("cursed", false).to_bool()) log->take_totem(false);
    const Array& notes = array_of(saved, "notes");
    // One unread note is enough to turn this false: read, read, unread leaves the alchemist and
    // the barricade's lock as the world built them. The loop stops at the shorter of the two
    // lists.
    bool all_read = true;
    for (size_t i = 0; i < log->notes_read.size() && i < static_cast<size_t>(notes.size()); ++i) {
        log->notes_read[i] = notes[static_cast<int64_t>(i)].to_bool();
        all_read = all_read && log->notes_read[i];
    }
    Alchemist* alchemist = log->alchemist.get();
    Barricade* barricade = log->barricade.get();
    if (all_read) {
        if (alchemist) alchemist->show();
        if (barricade) barricade->locked = false;
    }
    const Dictionary& dog_saved = dictionary_of(saved, "dog");
    if (StrayDog* dog = log->dog.get()) {
        restore_follower(dog, dog_saved, player);
        dog->guards_cleared = dog_saved.get("guards_cleared", false).to_bool();
    }
    if (alchemist) {
        restore_follower(alchemist, dictionary_of(saved, "alchemist"), player);
        // She never walks: saved on her way, she is home already.
        if (alchemist->get_state() == Follower::FOLLOWING) {
            alchemist->set_state(Follower::HOME);
            // Replaces the spot `restore_follower` has just set. With the fire at (100, 50) and an
            // offset of (30, 0) she stands at (130, 50).
            alchemist->set_position((fire ? fire->get_position() : Vector2()) + alchemist->home_offset);
        }
    }
    // A missing count reads as the full number of hits, so the barricade is taken away.
    // `unavailable_reason` refuses a save while one with that many hits still stands, so such a
    // count never needs a standing barricade; a negative count is raised to 0.
    const int64_t hits = saved.get("barricade", int64_t(Barricade::HITS)).to_int();
    if (barricade) {
        if (hits >= Barricade::HITS)
            barricade->free();
        else
            barricade->set_hits(std::max<int64_t>(0, hits));
    }
    const bool station = saved.get("station", false).to_bool();
    // The pickup must go in both cases, carried or already used for the station, or the player
    // could collect the research a second time.
    if (saved.get("carrying_research", false).to_bool() || station)
        if (QuestPickup* research = log->research.get()) research->free();
    if (station) log->build_station(false);
    const Array& sites = array_of(saved, "sites");
    // Sites are matched by index alone, so the order of `_sites` in a new world must stay the
    // order in which they were saved. Sites beyond the shorter list are left as built.
    for (size_t i = 0; i < log->_sites.size() && i < static_cast<size_t>(sites.size()); ++i) {
        const Dictionary& site_saved = *sites[static_cast<int64_t>(i)].get_if<Dictionary>();
        QuestLog::Site& site = log->_sites[i];
        site.raised = site_saved.get("raised").to_bool();
        site.done = site_saved.get("done").to_bool();
        // Only the references are dropped here; the guards are then made anew through `_guard`,
        // one for each saved record.
        site.guards.clear();
        for (const Variant& item : array_of(site_saved, "guards")) {
            const Dictionary& guard_saved = *item.get_if<Dictionary>();
            // The rules hold the breed and the variant to those that exist.
            NightmareSpider* guard =
                log->_guard(static_cast<NightmareSpider::Breed>(guard_saved.get("breed").to_int()),
                            saved_spot(guard_saved),
                            static_cast<NightmareSpider::Variant>(guard_saved.get("variant").to_int()));
            // Set after creation, so the saved health replaces the one the guard starts with.
            guard->health = static_cast<int>(std::min<int64_t>(guard_saved.get("health").to_int(), INT_MAX));
            guard->destination = saved_spot(guard_saved, "destination");
            site.guards.emplace_back(guard);
        }
    }
    // Needs the notes, followers, barricade, station and sites all restored, so it comes last,
    // followed by the one signal that tells listeners of the whole change.
    log->sync_progression();
    log->changed.emit();
}

// Walks the whole tree below `node`, so nodes that were just moved are drawn at their new place at
// once instead of gliding there from the old one.
void snap_drawn(Node* node) {
    if (auto* placed = object_cast<Node2D>(node)) placed->reset_physics_interpolation();
    for (Node* child : node->get_children()) snap_drawn(child);
}

}  // namespace

Error SaveGame::apply_snapshot(Node* world, Dictionary data) {
    // `_valid` also migrates `data` in place, so the stages below read only current names and
    // kinds. A refusal here leaves `last_error` as it was.
    if (!world || !_valid(data)) return ERR_INVALID_DATA;
    Node* entities = world->get_node("Entities");
    auto* player = world->get_node_as<Player>("Entities/Player");
    auto* fire = world->get_node_as<Campfire>("Entities/Campfire");
    auto* clock = world->get_node_as<Survival>("Survival");
    auto* atlas = world->get_node_as<WorldMap>("WorldMap");
    auto* log = world->get_node_as<QuestLog>("Quests");
    auto* regrowth = world->get_node_as<Regrowth>("Regrowth");
    auto* entity = world->get_node_as<TheEntity>("TheEntity");
    auto* wave = world->get_node_as<NightmareWave>("NightmareWave");
    auto* tracker = world->get_node_as<ProfileTracker>("ProfileTracker");
    // Every required node is looked up and checked before the first change, so a world lacking one
    // is refused untouched. The tracker and the camera are optional and are checked where they are
    // used.
    if (!entities || !player || !fire || !clock || !atlas || !log || !regrowth || !entity || !wave)
        return ERR_INVALID_DATA;

    clear_entities(entities);
    std::map<Spot, ObjectRef<Node>> lookup;
    // Must come before the regrowth, which finds its nodes through the `lookup` filled here.
    rebuild_entities(entities, player, array_of(data, "entities"), lookup);
    restore_regrowth(regrowth, array_of(data, "regrowth"), lookup);

    const Dictionary& saved_player = dictionary_of(data, "player");
    restore_player(player, saved_player);
    // Follows `restore_player`, because a checkpoint without a credited level falls back on the
    // level the player has just been given.
    if (tracker) {
        tracker->resume(saved_player.get("credited_level", player->level).to_int());
        tracker->cheated = saved_player.get("cheated", false).to_bool();
    }
    restore_clock(clock, regrowth, dictionary_of(data, "clock"));
    entity->nightmares_seen = data.get("entity_encounters").to_int();
    const Dictionary& saved_wave = dictionary_of(data, "wave");
    wave->approach = saved_wave.get("approach").to_float();
    wave->experience_total = saved_wave.get("experience_total").to_int();
    restore_fire(fire, dictionary_of(data, "fire"));
    // Needs the player as leader of the followers and the fire as the alchemist's home, so both
    // are restored before it.
    restore_quests(log, dictionary_of(data, "quests"), player, fire);
    const Dictionary& saved_map = dictionary_of(data, "map");
    // Without fog of the right kind the map keeps the state it was built with.
    if (const Variant* fog = saved_map.find("fog"); fog && fog->get_if<PackedByteArray>())
        atlas->restore_fog(*fog->get_if<PackedByteArray>(), saved_map.get("explored").to_int());

    // The camera jumps only now that the player stands at the saved spot, and before `snap_drawn`,
    // so its own move is not drawn as a glide either.
    if (auto* camera = world->get_node_as<FollowCamera>("Camera")) camera->snap_to_target();
    snap_drawn(world);
    last_error.clear();
    return OK;
}
