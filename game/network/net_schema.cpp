/*
 * Works out, per kind of object, what replication carries and which presentation hooks apply. of()
 * looks the schema up by the address of the object's ClassInfo and has _build() make it on a miss.
 * _build() filters the kind's property table through FIELDS, sorts the hits into motion and state,
 * then climbs the parent chain to the nearest kind in the hook table. The field set and the hook
 * table are filled whole on first use, while the cache gains one schema per new kind.
 */
#include "game/network/net_schema.h"

#include <mutex>
#include <unordered_map>

#include "engine/core/object.h"
#include "engine/scene/node.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/building/night_watch.h"
#include "game/building/spike_trap.h"
#include "game/building/tar_pot.h"
#include "game/building/trap.h"
#include "game/props/backpack_pickup.h"
#include "game/props/campfire.h"
#include "game/props/grave_cross.h"
#include "game/props/resource_pile.h"
#include "game/quests/quest_pickup.h"
#include "game/quests/stray_dog.h"
#include "game/world/weather.h"

// A match is by name alone, so a property called "speed" or "state" is replicated on whichever
// kind registers it. The order here does not affect a schema, because _build() follows the
// property table. The size is repeated in the header and has to change with the list: a surplus
// name does not compile, and a shortfall leaves null pointers at the end for replicated() to read.
const std::array<const char*, 100> NetSchema::FIELDS{"health",
                                                     "max_health",
                                                     "dead",
                                                     "killed_by",
                                                     "experience",
                                                     "level",
                                                     "level_damage_bonus",
                                                     "role",
                                                     "selected_slot",
                                                     "travel_velocity",
                                                     "move_input",
                                                     "speed_potion_remaining",
                                                     "jump_remaining",
                                                     "web_remaining",
                                                     "web_slow_remaining",
                                                     "speed_potion_drain",
                                                     "stoneskin_remaining",
                                                     "mending_remaining",
                                                     "fury_remaining",
                                                     "bold_remaining",
                                                     "bold_ready",
                                                     "whirl_remaining",
                                                     "iron_courage_remaining",
                                                     "last_stand_remaining",
                                                     "net_teleport",
                                                     "hits",
                                                     "progress",
                                                     "felled",
                                                     "broken",
                                                     "ripe",
                                                     "rarity",
                                                     "opened",
                                                     "gathered",
                                                     "amount",
                                                     "resource",
                                                     "title",
                                                     "glints",
                                                     "form",
                                                     "facing",
                                                     "armed",
                                                     "uses_left",
                                                     "breed",
                                                     "variant",
                                                     "hunter",
                                                     "strike_time",
                                                     "_heading",
                                                     "_strike_direction",
                                                     "_stagger",
                                                     "_snared",
                                                     "_bite_hold",
                                                     "_bitten",
                                                     "_reset_left",
                                                     "_reset_display",
                                                     "direction",
                                                     "web",
                                                     "damage",
                                                     "cooldown",
                                                     "life",
                                                     "max_life",
                                                     "fed",
                                                     "out",
                                                     "night",
                                                     "hours",
                                                     "speed",
                                                     "nightmares_defeated",
                                                     "over",
                                                     "aubrel",
                                                     "kills",
                                                     "remaining",
                                                     "experience_total",
                                                     "active",
                                                     "nightmares_seen",
                                                     "hunting",
                                                     "hunt_time",
                                                     "state",
                                                     "guards_cleared",
                                                     "_taken",
                                                     "dog_found",
                                                     "cabin_known",
                                                     "laboratory_known",
                                                     "carrying_research",
                                                     "station_built",
                                                     "recipes_learned",
                                                     "recipe_known",
                                                     "carrying_recipe",
                                                     "cursed",
                                                     "locked",
                                                     "raining",
                                                     "gusts",
                                                     "fallen_id",
                                                     "lit",
                                                     "bearing",
                                                     "elapsed",
                                                     "target",
                                                     "boost_remaining",
                                                     "empowered_remaining",
                                                     "defensive_forge_remaining",
                                                     "_roll_time",
                                                     "_roll_direction",
                                                     "wolf_form"};

namespace {

// The hooks one kind declares in code; a kind without an entry takes its nearest base kind's.
struct Hooks {
    bool local_process = false;
    bool local_physics = false;
    std::function<std::vector<Node*>(Node*)> visuals;
};

// Asks at compile time whether each hook's expression is valid for T, so a kind may declare any
// mix of them. A misspelled or inaccessible member counts as absent and leaves the default without
// an error. Name lookup covers base classes, so hooks that T inherits are picked up too.
template <class T>
std::pair<const ClassInfo*, Hooks> hooks_of() {
    Hooks hooks;
    if constexpr (requires { T::NET_LOCAL_PROCESS; }) hooks.local_process = T::NET_LOCAL_PROCESS;
    if constexpr (requires { T::NET_LOCAL_PHYSICS; }) hooks.local_physics = T::NET_LOCAL_PHYSICS;
    // The cast inside is unchecked. It holds because _build() reaches this entry only from T's
    // kind or one below it, provided visuals_of() gets an entity of the schema's own kind.
    if constexpr (requires(T & t) { t.net_local_visuals(); })
        hooks.visuals = [](Node* n) { return static_cast<T*>(n)->net_local_visuals(); };
    return {&T::class_info_static(), std::move(hooks)};
}

// Every kind of this game that declares a hook of its own.
const std::unordered_map<const ClassInfo*, Hooks>& declared_hooks() {
    // A hook takes effect only once its kind is listed here. A listed kind that has no hook still
    // gets an entry with the defaults, which stops the search before its base.
    static const std::unordered_map<const ClassInfo*, Hooks> table{
        hooks_of<NightmareSpider>(), hooks_of<TheEntity>(),  hooks_of<NightWatch>(),
        hooks_of<SpikeTrap>(),       hooks_of<TarPot>(),     hooks_of<Trap>(),
        hooks_of<BackpackPickup>(),  hooks_of<Campfire>(),   hooks_of<GraveCross>(),
        hooks_of<ResourcePile>(),    hooks_of<Weather>(),    hooks_of<Player>(),
        hooks_of<StrayDog>(),        hooks_of<QuestPickup>()};
    return table;
}

bool replicated(const StringName& name) {
    static const std::unordered_map<StringName, bool> names = [] {
        std::unordered_map<StringName, bool> built;
        for (const char* field : NetSchema::FIELDS) built[StringName(field)] = true;
        return built;
    }();
    return names.count(name) > 0;
}

}  // namespace

// The schema borrows the PropertyInfo pointers and owns none of them, so the class's property
// table has to stay in place as long as the cached schema is used.
NetSchema NetSchema::_build(const ClassInfo& kind) {
    NetSchema schema;
    for (const PropertyInfo* property : kind.property_list()) {
        if (!replicated(property->name)) continue;
        // The type alone decides the list. With health as INT, travel_velocity as VECTOR2 and
        // web_remaining as FLOAT, in that order, state holds health, and motion holds
        // travel_velocity at 0 and web_remaining at 1. Turning an INT property into a FLOAT
        // therefore moves it to motion and shifts the indices behind it.
        const bool moves = property->type == Variant::FLOAT || property->type == Variant::VECTOR2;
        (moves ? schema.motion : schema.state).push_back(property);
    }
    const auto& table = declared_hooks();
    // The nearest entry supplies the three hooks together, and the break keeps an entry higher up
    // from overwriting them. If only the parent is listed, the first pass misses and the second
    // copies the parent's hooks. A chain without an entry ends at the null parent with both steps
    // off and no visuals.
    for (const ClassInfo* k = &kind; k; k = k->parent()) {
        auto it = table.find(k);
        if (it == table.end()) continue;
        schema.local_process = it->second.local_process;
        schema.local_physics = it->second.local_physics;
        schema.local_visuals = it->second.visuals;
        break;
    }
    return schema;
}

const NetSchema& NetSchema::of(const Object& object) {
    // Built on first use and kept for the process: the class tables never change.
    static std::unordered_map<const ClassInfo*, NetSchema> cache;
    const ClassInfo* kind = &object.get_class_info();
    auto it = cache.find(kind);
    // The returned reference stays valid while other kinds are added, because an unordered_map
    // does not move its elements when it rehashes.
    if (it == cache.end()) it = cache.emplace(kind, _build(*kind)).first;
    return it->second;
}

// The hook runs anew on each call and is never handed a null entity; a null gives the same empty
// list as a kind without the hook.
std::vector<Node*> NetSchema::visuals_of(Node* entity) const {
    return local_visuals && entity ? local_visuals(entity) : std::vector<Node*>();
}

// Counts positions within motion, not within the property table, so a field kept in state answers
// -1 just like an unknown name. The same field can have another index in a different kind's
// schema.
int NetSchema::motion_index(const StringName& name) const {
    for (size_t i = 0; i < motion.size(); ++i)
        if (motion[i]->name == name) return static_cast<int>(i);
    return -1;
}
