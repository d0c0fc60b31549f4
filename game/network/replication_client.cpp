// A guest's side: the state updates that create, change and remove its copies, the player-state rules
// of its own character and the others', the mirrored effects and the end of the run. The host may be
// hostile (its address was typed by a player), so everything is taken only when it has the shape and
// the types the host's side sends; anything else is skipped and the rest of the message still applies.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/interactable.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/building/blueprint.h"
#include "game/building/structure.h"
#include "game/fx/effect_replay.h"
#include "game/items/items.h"
#include "game/network/net_schema.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/campfire.h"
#include "game/props/resource_pile.h"
#include "game/quests/quest_log.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"

namespace {

// The entries with an "@" are looked up by hand in _apply_state and _apply_player_state, because
// each needs a check or a setter of its own. The loops over the schema's fields do not handle
// them.
const Variant VISIBLE_KEY(String("@visible"));
const Variant MODULATE_KEY(String("@modulate"));
const Variant INVENTORY_KEY(String("@inventory"));
const Variant BACKPACKS_KEY(String("@backpacks"));
const Variant MATERIALS_KEY(String("@materials"));
const StringName DEAD("dead");
const StringName SELECTED_SLOT("selected_slot");
const StringName HEALTH("health");
const StringName MAX_HEALTH("max_health");
const StringName EXPERIENCE("experience");
const StringName NET_TELEPORT("net_teleport");
const StringName FACING("facing");
const Variant ID_KEY("id");
const Variant COUNT_KEY("count");

// The most slots a pack can have: the base row and two backpacks.
constexpr int64_t MOST_SLOTS = Inventory::BASE_SLOTS + Inventory::MAX_BACKPACKS * Inventory::BACKPACK_SLOTS;

// A value of the record under `key` when it is of that type, else nothing; it lives as long as the record.
template <class T>
const T* field_of(const Dictionary& record, const Variant& key) {
    const Variant* value = record.find(key);
    return value ? value->get_if<T>() : nullptr;
}

bool finite_colour(const Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// Whether a value may go into a field of this type: the exact type (no widening of a whole number to a
// real), and every real in it finite.
bool fits(Variant::Type type, const Variant& value) {
    if (value.get_type() != type) return false;
    switch (type) {
        case Variant::FLOAT:
            return std::isfinite(value.to_float());
        case Variant::VECTOR2:
            return value.to_vector2().is_finite();
        case Variant::COLOR:
            return finite_colour(value.to_color());
        // All three columns are tested, since one NaN or infinite component is enough to spoil
        // every point later put through the transform.
        case Variant::TRANSFORM2D: {
            const Transform2D t = value.to_transform2d();
            return t.x.is_finite() && t.y.is_finite() && t.origin.is_finite();
        }
        case Variant::RECT2: {
            const Rect2 r = value.to_rect2();
            return r.position.is_finite() && r.size.is_finite();
        }
        // The remaining types pass on their type alone. The contents of an array or a dictionary
        // are not looked into here, so whoever reads a nested value has to check it.
        default:
            return true;
    }
}

// Fields that index a table of the game: the value must lie in it.
bool in_range(const StringName& field, const Variant& value) {
    // A value that is not a whole number passes because this check only limits indices.
    // _fits_field runs fits first, so a wrong type has already been refused there.
    if (value.get_type() != Variant::INT) return true;
    const int64_t v = value.to_int();
    if (field == SELECTED_SLOT) return v >= 0 && v < Inventory::HOTBAR;
    // Facings run from 0 to 7. The test goes by field name, so it holds for any object whose
    // schema has a field called facing, not just for players.
    if (field == FACING) return v >= 0 && v < 8;
    return true;
}

// One bad slot refuses the whole list, so _apply_player_state can convert an accepted list without
// checking its slots again. The length is compared with MOST_SLOTS before the loop, which bounds
// the work for an oversized list.
bool is_slot_list(const Variant& value) {
    const Array* slots = value.get_if<Array>();
    if (!slots || slots->size() > MOST_SLOTS) return false;
    for (const Variant& slot : *slots) {
        const Dictionary* s = slot.get_if<Dictionary>();
        if (!s) return false;
        // An empty dictionary stands for an empty slot. It is valid and keeps its place, so the
        // slots after it do not move up.
        if (s->empty()) continue;
        const Variant* id = s->find(ID_KEY);
        const Variant* count = s->find(COUNT_KEY);
        // A filled slot has exactly the two keys id and count; a third key refuses the list just
        // as a missing one does.
        if (s->size() != 2 || !id || !count || id->get_type() != Variant::STRING_NAME ||
            count->get_type() != Variant::INT)
            return false;
        const StringName item = id->to_string_name();
        // Materials are refused as slot contents because they travel as counts under their own
        // key, which is_material_counts checks.
        if (!Items::DATA.has(item) || Inventory::is_material(item)) return false;
        // A filled slot holds from 1 up to the item's stack size. A count of 0 is refused, since
        // an empty slot has its own form.
        if (count->to_int() < 1 || count->to_int() > Items::stack_size(item)) return false;
    }
    return true;
}

// Zero is a valid count and there is no upper limit here; _apply_player_state caps large counts
// when it converts them. As with slots, one bad entry refuses the whole dictionary.
bool is_material_counts(const Variant& value) {
    const Dictionary* counts = value.get_if<Dictionary>();
    if (!counts) return false;
    for (int64_t i = 0; i < counts->size(); ++i) {
        const Variant& id = counts->key_at(i);
        const Variant& count = counts->value_at(i);
        if (id.get_type() != Variant::STRING_NAME || !Inventory::is_material(id.to_string_name()))
            return false;
        if (count.get_type() != Variant::INT || count.to_int() < 0) return false;
    }
    return true;
}

}  // namespace

// Answers false for null, for anything that is not a player and while there is no session, so
// callers can pass any tracked object without testing it first.
bool Replication::_own(const Node* object) const {
    const Session* session = _session();
    const auto* player = dynamic_cast<const Player*>(object);
    return player && session && player->network_id == session->local_peer();
}

// Runs when _track takes an object on a guest, and again for quest pieces after each state update.
// It only sets switches to fixed values, so repeating it does no harm.
void Replication::_client_switches(Node* object) {
    auto* body = dynamic_cast<Node2D*>(object);
    if (auto* player = object_cast<Player>(object)) {
        // Another player's copy is placed by replication between ticks; its own scripts act as a replica.
        if (!_own(player) && body) body->set_physics_interpolated(false);
        // Players leave before the schema's switches are applied, so their processing and input
        // stay as they were.
        return;
    }
    const NetSchema& schema = NetSchema::of(*object);
    // The schema says which kinds still run their own steps on a guest; for the others the host's
    // records are the only thing that moves them on.
    object->set_process(schema.local_process);
    object->set_physics_process(schema.local_physics);
    object->set_process_input(false);
    object->set_process_unhandled_input(false);
    // Replication places the copy itself, and the engine's own smoothing between physics ticks
    // would work against those positions.
    if (body) body->set_physics_interpolated(false);
    if (auto* entity = object_cast<TheEntity>(object)) entity->enabled = false;
}

// The call is registered with exactly six arguments, so args[0] to args[5] exist, but their types
// are still the sender's choice. They are, in order, host time, spawns, changes, removed ids,
// realm and whether this is a whole state.
void Replication::_on_state_update(const Array& args) {
    if (Session::runs_rules(this)) return;
    // A time of the wrong type becomes NaN, so the finite test below refuses it together with real
    // NaN and infinite times.
    const double time = args[0].get_type() == Variant::FLOAT ? args[0].to_float() : NAN;
    const Dictionary* spawns = args[1].get_if<Dictionary>();
    const Dictionary* changes = args[2].get_if<Dictionary>();
    const Array* removed = args[3].get_if<Array>();
    const bool realm_ok =
        args[4].get_type() == Variant::INT && (args[4].to_int() == 0 || args[4].to_int() == 1);
    // The outer shape is checked before anything is changed, so a message refused here leaves the
    // world, the clock and the realm as they were. Past this point bad entries are skipped one by
    // one.
    if (!std::isfinite(time) || !spawns || !changes || !removed || !realm_ok ||
        args[5].get_type() != Variant::BOOL)
        return;
    // A state update feeds the clock only while it has no offset yet.
    if (std::isnan(_offset)) _observe(time);
    // Removals are collected first because _remove erases from _order, which the loop below walks.
    // An id listed twice is harmless: the second _remove finds nothing left to erase.
    std::vector<String> removals;
    for (const Variant& id : *removed)
        if (id.get_type() == Variant::STRING) removals.push_back(id.to_string());
    const bool whole = args[5].to_bool();
    // A whole state lists everything that exists, so a tracked id missing from it is gone on the
    // host. With i0, i1 and p0 tracked and only i0 and p0 in the spawns, i1 is removed. The
    // guest's own character is spared by _remove even when it is not listed.
    if (whole) {
        for (const String& id : _order)
            if (!spawns->has(Variant(id))) removals.push_back(id);
        _synced = true;
    }
    // The cast relies on the check above, which lets only 0 and 1 through.
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->set_realm(static_cast<DimensionManager::Realm>(args[4].to_int()));
    // Spawns come before changes so that a change for an entity born in the same message finds its
    // object.
    for (int64_t i = 0; i < spawns->size(); ++i) {
        const Dictionary* record = spawns->value_at(i).get_if<Dictionary>();
        if (spawns->key_at(i).get_type() == Variant::STRING && record)
            _spawn(spawns->key_at(i).to_string(), *record, time);
    }
    for (int64_t i = 0; i < changes->size(); ++i) {
        const Dictionary* state = changes->value_at(i).get_if<Dictionary>();
        if (changes->key_at(i).get_type() != Variant::STRING || !state) continue;
        // A change for an id that is not tracked is dropped; it never creates an object.
        if (Node* object = tracked(changes->key_at(i).to_string())) _apply_state(object, *state);
    }
    // Removals come last, so an id that is both spawned and removed in one message ends up
    // removed.
    for (const String& id : removals) _remove(id);
    // The host hears that the whole state is here, and sends again what moved while it travelled.
    if (whole) _tell(Session::HOST_PEER, SYNCED, Array());
    // The dog's and the Alchemist's states arrive as their own fields, so the chain's pieces are brought in
    // line after every update; what that adds to the world stops its steps again, as a guest's copy must.
    if (auto* log = object_cast<QuestLog>(tracked("Quests"))) {
        // This runs after the removals, so tracked() below no longer answers with a piece that
        // this message took away.
        log->sync_progression();
        for (const char* id : QUEST_PIECES)
            if (Node* piece = tracked(id); piece && piece->is_inside_tree()) _client_switches(piece);
        for (const char* id : RECIPE_PIECES)
            if (Node* piece = tracked(id); piece && piece->is_inside_tree()) _client_switches(piece);
    }
    _refocus();
}

bool Replication::_fits_field(const PropertyInfo& field, const Variant& value) {
    return fits(field.type, value) && in_range(field.name, value);
}

// The loop walks the schema and not the message, so unknown keys are ignored and fields are set in
// schema order whatever order they arrived in. A missing or refused value leaves the field as it
// was.
void Replication::_set_fields(Node* object, const Dictionary& state) {
    const NetSchema& schema = NetSchema::of(*object);
    for (const PropertyInfo* field : schema.state) {
        const Variant* value = state.find(Variant(field->name.str()));
        if (value && _fits_field(*field, *value)) field->set(*object, *value);
    }
}

// Builds an object outside the tree and returns nullptr when the record describes nothing that can
// be made. The caller sets its fields, adds it and tracks it.
Node* Replication::_create(const Dictionary& record) const {
    const Dictionary* state = field_of<Dictionary>(record, STATE_KEY);
    if (!state) return nullptr;
    // A blueprint name wins over the factory number. If the name is unknown or has no structure,
    // nothing is made, and the factory number is not tried instead.
    if (const Variant* blueprint = state->find(Variant(String("@blueprint")))) {
        const Blueprint* entry = blueprint->get_type() == Variant::STRING_NAME
                                     ? Blueprint::find(blueprint->to_string_name())
                                     : nullptr;
        if (!entry || !entry->structure) return nullptr;
        const Variant facing = state->get(Variant(String("facing")), Variant(int64_t(0)));
        return entry->create(facing.get_type() == Variant::INT ? facing.to_int() : 0);
    }
    const Variant factory = record.get(FACTORY_KEY, Variant());
    if (factory.get_type() != Variant::INT || factory.to_int() < 0 ||
        factory.to_int() >= static_cast<int64_t>(FACTORIES.size()))
        return nullptr;
    const int64_t row = factory.to_int();
    // Row 4 of FACTORIES is the resource pile, which has neither a scene nor a make function and
    // so must be handled before the general case. The number is a position in that table: moving
    // rows there means changing it here.
    if (row == 4) {
        const Variant resource = state->get(Variant(String("resource")), Variant(Items::WOOD));
        const Variant amount = state->get(Variant(String("amount")), Variant(int64_t(1)));
        const Variant title = state->get(Variant(String("title")), Variant(String("logs")));
        if (resource.get_type() != Variant::STRING_NAME || !Items::DATA.has(resource.to_string_name()) ||
            amount.get_type() != Variant::INT || amount.to_int() < 1 || title.get_type() != Variant::STRING)
            return nullptr;
        // Searching backwards from position 0 only tests the start of the text: "crushed stone"
        // gives rubble, while "logs" gives an ordinary pile.
        if (title.to_string().rfind("crushed ", 0) == 0) return Boulder::rubble(amount.to_int());
        return ResourcePile::of(resource.to_string_name(), amount.to_int());
    }
    const Factory& made = FACTORIES[static_cast<size_t>(row)];
    if (*made.scene) return SceneRegistry::instantiate(made.scene);
    return made.make ? made.make() : nullptr;
}

// Also serves ids that are already tracked, such as players and named nodes: those keep their
// object and take the record's state, baseline and motion afresh. A record lacking any of its
// parts is dropped before anything is made.
void Replication::_spawn(const String& id, const Dictionary& record, double time) {
    const Dictionary* state = field_of<Dictionary>(record, STATE_KEY);
    const Dictionary* baseline = field_of<Dictionary>(record, BASELINE_KEY);
    const Array* motion = field_of<Array>(record, MOTION_KEY);
    if (!state || !baseline || !motion || !_is_record(*motion)) return;
    Node* object = tracked(id);
    if (!object) {
        Node* entities = _entities.get();
        object = entities ? _create(record) : nullptr;
        if (!object) return;
        // Fields and position are set before add_child, so the object enters the tree with its
        // real state and place instead of its defaults. _track follows, so the guest's switches
        // are applied after whatever entering the tree turned on.
        _set_fields(object, *state);
        Transform2D root;
        auto* body = dynamic_cast<Node2D*>(object);
        if (body && _root_transform((*motion)[0], root)) body->set_transform(root);
        entities->add_child(object);
        _track(id, object);
    }
    _tracked[id].baseline = *baseline;
    // A new object goes through this as well, since _set_fields above leaves out visibility, tint
    // and the follow-up work of each kind.
    _apply_state(object, *state);
    // The guest's own character gets no Copy, so no buffered host motion is played on it.
    if (auto* player = object_cast<Player>(object); player && _own(player)) {
        _own_motion(player, *motion);
        return;
    }
    _apply_motion(id, object, *motion, false);
    // Without the reset, the jump to the spawn position would be drawn as a slide from the old
    // one.
    if (auto* body = dynamic_cast<Node2D*>(object)) body->reset_physics_interpolation();
    Copy& copy = _copies[id];
    copy.buffer.clear();
    // The buffer starts again with this one record, marked as applied because _apply_motion has
    // just shown it.
    copy.buffer.push_back({time, *motion, true});
    copy.active = false;
    // Motion that overtook the spawn: the copy goes on from there instead of standing where it was born.
    if (auto early = _early.find(id); early != _early.end()) {
        // Buffered times must increase, so held motion is used only when it is newer than the
        // spawn. For a spawn at 12.0, motion from 12.05 joins the buffer and starts playback,
        // while motion from 11.9 is discarded.
        if (early->second.time > time) {
            copy.buffer.push_back(early->second);
            copy.active = true;
        }
        _early.erase(early);
    }
}

void Replication::_remove(const String& id) {
    Node* object = tracked(id);
    // This peer's own character is its own to keep, whatever the host says.
    if (object && _own(object)) return;
    // _order and _entries run in parallel, so both lose the same index. This happens before
    // _tracked.erase because _entries points into that map and would be left with a dangling
    // pointer. _scan needs no care here, as _track fills it only on the host.
    auto at = std::find(_order.begin(), _order.end(), id);
    if (at != _order.end()) {
        _entries.erase(_entries.begin() + (at - _order.begin()));
        _order.erase(at);
    }
    _tracked.erase(id);
    _copies.erase(id);
    _early.erase(id);
    if (object && !object->is_queued_for_deletion()) object->queue_free();
}

void Replication::_apply_state(Node* object, const Dictionary& state) {
    if (auto* player = object_cast<Player>(object)) {
        _apply_player_state(player, state);
        return;
    }
    auto* spider = object_cast<NightmareSpider>(object);
    // The old health, death and station values are read before _set_fields overwrites them;
    // present_replicated and take_replicated need them to tell what changed.
    const int64_t health = spider ? spider->get_health() : 0;
    const bool was_dead = spider && spider->dead;
    auto* log = object_cast<QuestLog>(object);
    const bool was_built = log && log->station_built;
    _set_fields(object, state);
    if (log) log->take_replicated(state, was_built);
    if (auto* drawn = dynamic_cast<CanvasItem*>(object)) {
        const Variant* visible = state.find(VISIBLE_KEY);
        if (visible && visible->get_type() == Variant::BOOL) drawn->set_visible(visible->to_bool());
        const Variant* modulate = state.find(MODULATE_KEY);
        if (modulate && fits(Variant::COLOR, *modulate)) drawn->set_modulate(modulate->to_color());
    }
    if (spider) spider->present_replicated(health, was_dead);
    _announce(object);
}

void Replication::_apply_player_state(Player* player, const Dictionary& state) {
    const bool own = _own(player);
    const NetSchema& schema = NetSchema::of(*player);
    auto has = [&](const StringName& name) { return state.has(Variant(name.str())); };
    for (const PropertyInfo* field : schema.state) {
        // Death is left out of the loop because the code below compares the message with
        // player->dead. Setting the field here would hide the change, and neither _die nor
        // present_revive would run.
        if (field->name == DEAD) continue;
        // For the guest's own character, predicted fields keep their local values, as an update
        // from the host is already out of date when it arrives. The selected slot is held back
        // only while a selection is being predicted.
        if (own && (Player::is_predicted(field->name) ||
                    (field->name == SELECTED_SLOT && player->predicting_selection())))
            continue;
        const Variant* value = state.find(Variant(field->name.str()));
        if (value && _fits_field(*field, *value)) field->set(*player, *value);
    }
    const Variant* dead = state.find(Variant(DEAD.str()));
    if (dead && dead->get_type() == Variant::BOOL && dead->to_bool() != player->dead) {
        if (dead->to_bool())
            player->_die(Vector2(1.0f, 0.0f));
        else
            player->present_revive();
    }
    Inventory& pack = *player->inventory;
    const Variant* slots = state.find(INVENTORY_KEY);
    const Variant* backpacks = state.find(BACKPACKS_KEY);
    // The backpack count and the slot list are judged separately, so a bad one does not stop the
    // other from being taken.
    const bool backpacks_ok = backpacks && backpacks->get_type() == Variant::INT &&
                              backpacks->to_int() >= 0 && backpacks->to_int() <= Inventory::MAX_BACKPACKS;
    const bool slots_ok = slots && is_slot_list(*slots);
    if (slots_ok) {
        std::vector<Inventory::Slot> taken;
        for (const Variant& slot : slots->to_array()) {
            const Dictionary& s = slot.to_dictionary();
            if (s.empty())
                taken.push_back({});
            else
                taken.push_back(
                    {s.get(ID_KEY).to_string_name(), static_cast<int>(s.get(COUNT_KEY).to_int())});
        }
        // An unchanged list raises no pack signals, so listeners are not told of changes that did
        // not happen.
        if (taken != pack.slots) {
            // The sizes must be compared before the move below replaces the old slots.
            const bool resized = taken.size() != pack.slots.size();
            pack.slots = std::move(taken);
            // The backpack count is set before any signal goes out, so listeners see slots and
            // backpacks that belong together.
            if (backpacks_ok) pack.backpacks = static_cast<int>(backpacks->to_int());
            if (resized) pack.capacity_changed.emit(pack.size());
            pack.slots_changed.emit();
            // Which items changed is not worked out, so every known item is announced with its
            // current count.
            for (const StringName& item : Items::DATA.keys()) pack.changed.emit(item, pack.count(item), 0);
        } else if (backpacks_ok) {
            pack.backpacks = static_cast<int>(backpacks->to_int());
        }
    } else if (backpacks_ok) {
        pack.backpacks = static_cast<int>(backpacks->to_int());
    }
    const Variant* materials = state.find(MATERIALS_KEY);
    if (materials && is_material_counts(*materials)) {
        // The counts start empty and replace the old ones as a whole, so a material missing from
        // the message does not keep its former count.
        Cost counts;
        const Dictionary& m = materials->to_dictionary();
        // Counts travel as 64-bit numbers but are kept as int, so 3000000000 is stored as
        // 2147483647 instead of wrapping to a negative number.
        for (int64_t i = 0; i < m.size(); ++i)
            counts.set(m.key_at(i).to_string_name(),
                       static_cast<int>(std::min<int64_t>(m.value_at(i).to_int(), INT32_MAX)));
        pack.materials = counts;
        for (const StringName& material : Items::MATERIALS)
            pack.changed.emit(material, pack.count(material), 0);
        pack.slots_changed.emit();
    }
    // A valid slot list counts as well as a new selection, because the item in the selected slot
    // may differ although the slot number is the same. It has to come after both have been taken.
    if (has(SELECTED_SLOT) || slots_ok) {
        player->_sync_held();
        player->selected_changed.emit(player->selected_slot);
    }
    // These test only that the key was sent. If its value was refused or is predicted here, the
    // signal simply repeats the value the player already has.
    if (has(HEALTH) || has(MAX_HEALTH)) player->health_changed.emit(player->health, player->max_health);
    if (has(EXPERIENCE)) player->experience_changed.emit(player->experience);
    // Comes after the field loop, so the teleport field has already been taken when it is acted
    // on.
    if (own && has(NET_TELEPORT)) player->apply_teleport();
}

void Replication::_on_fx(const Array& args) {
    if (Session::runs_rules(this)) return;
    if (args[0].get_type() != Variant::STRING_NAME || args[1].get_type() != Variant::STRING) return;
    const Array* arguments = args[2].get_if<Array>();
    if (!arguments) return;
    Node* host = tracked(args[1].to_string());
    // If the entity is unknown here or already freed, the Entities node stands in for it, so the
    // effect is still played.
    if (!host) host = _entities.get();
    if (host) EffectReplay::replay(args[0].to_string_name(), host, *arguments);
}

void Replication::_on_end(const Array& args) {
    if (Session::runs_rules(this) || _ended) return;
    if (args[0].get_type() != Variant::BOOL || args[1].get_type() != Variant::STRING) return;
    // Set only after the argument types are checked, so a malformed call does not use up the one
    // end that is accepted; later ones are ignored.
    _ended = true;
    // The run is over: no seat waits for this client any more.
    if (Session* session = _session()) session->forget_seat();
    Node* world = _world.get();
    // The menu is looked up after the seat is given up, so a world without one still ends the run
    // for the session.
    auto* menu = world ? world->get_node_as<GameMenu>("GameMenu") : nullptr;
    if (menu)
        menu->show_end(args[0].to_bool(), args[1].to_string(), world->get_node_as<Survival>("Survival"));
}
