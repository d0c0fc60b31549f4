// The host's side: the 20 Hz tick that discovers new entities, samples state and motion, and sends each
// loaded guest its state updates and motion batches; the mirrored effects; and the end of the run.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/variant_codec.h"
#include "engine/net/multiplayer_api.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/interactable.h"
#include "game/actors/player.h"
#include "game/building/structure.h"
#include "game/network/net_schema.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"

namespace {


// Approximates what one record adds to a motion batch: its encoded size, the length of its id and
// a flat 8. The result is kept in the entry and renewed only when the motion changes, so
// _send_motion can add up sizes for each guest without encoding anything again.
int64_t estimate_of(const Variant& record, const String& id) {
    return static_cast<int64_t>(VariantCodec::encoded_size(record) + id.size() + 8);
}

}  // namespace

void Replication::_physics_process(double /*delta*/) {
    Session* session = _session();
    SceneTree* tree = get_tree();
    if (!session || !session->active || session->is_client() || !tree) return;
    // The number of physics frames per network tick, rounded to the nearest whole. With 60 physics
    // ticks a second and a rate of 20 it is 3, so every third frame does the work. The floor of 1
    // keeps the modulo below from dividing by zero when the rate is far above the physics rate.
    const int64_t stride =
        std::max<int64_t>(1, std::lround(double(SceneTree::PHYSICS_TICKS_PER_SECOND) / TICK_RATE));
    if (tree->get_physics_frames() % static_cast<uint64_t>(stride) != 0) return;
    const auto began = std::chrono::steady_clock::now();
    _host_tick();
    _tick_usec = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - began).count();
}

std::vector<int64_t> Replication::_ready_guests() const {
    std::vector<int64_t> peers;
    const Session* session = _session();
    if (!session) return peers;
    for (const Variant& key : session->ready_peers.keys()) {
        const int64_t peer = key.to_int();
        // Being listed as ready is not enough: the peer must still be connected, and the host
        // never sends to itself.
        if (peer != Session::HOST_PEER && session->peer_connected(peer)) peers.push_back(peer);
    }
    return peers;
}

// Gives null when the peer has no actor or the actor is gone. The senders take null as "no known
// position" and then apply no distance limit.
Node2D* Replication::_viewer_of(int64_t peer) const {
    const Session* session = _session();
    if (!session) return nullptr;
    for (const auto& [key, ref] : session->actors)
        if (key == peer) return ref.get();
    return nullptr;
}

int64_t Replication::_realm() const {
    const DimensionManager* realms = Services::dimension_manager(get_tree());
    return realms ? static_cast<int64_t>(realms->current_realm()) : int64_t(DimensionManager::FOREST);
}

// A negative hot_at means cold, and only a cold id is appended, so _hot holds no id twice. For a
// hot id the call just renews the tick from which its stay is counted.
void Replication::_mark_hot(const String& id, Tracked& entry) {
    // An id keeps its place in the hot order while it stays hot.
    if (entry.hot_at < 0) _hot.push_back(id);
    entry.hot_at = _tick;
}

// Makes the next tick send all of the object's state fields, even those equal to the last sample.
// The pointer comparison ignores a node that carries an id whose entry belongs to another object.
void Replication::restate(const Node* object) {
    if (!object || !object->has_meta(NET_ID)) return;
    auto it = _tracked.find(object->get_meta(NET_ID).to_string());
    if (it != _tracked.end() && it->second.object.get() == object) it->second.restate = true;
}

void Replication::_discover() {
    std::vector<ObjectRef<Node>> arrivals;
    // The queue is emptied by the swap before the loop, so anything queued while it runs waits for
    // the next tick. A child skipped below is not looked at again unless it is queued anew.
    arrivals.swap(_arrivals);
    Node* entities = _entities.get();
    for (const ObjectRef<Node>& ref : arrivals) {
        Node* child = ref.get();
        // Time passes between arrival and this tick: the node may have been freed, moved to
        // another parent or queued for deletion.
        if (!child || child->get_parent() != entities || child->is_queued_for_deletion()) continue;
        if (child->has_meta(NET_ID)) continue;
        auto* structure = dynamic_cast<Structure*>(child);
        if (structure && structure->ghost) continue;
        // A structure passes without a factory check; any other node needs a factory index of zero
        // or more.
        if (!structure && factory_of(child) < 0) continue;
        // Ids are never reused: a removed entity's id is forgotten and a later one counts on.
        _track(fmt::format("d{}", ++_discovered), child);
    }
}

// Pairs keys[i] with state[i], so the two vectors must keep the same length and order. The same
// form serves a new entity's spawn and the whole state for a new guest.
Dictionary Replication::_full_record(const Tracked& entry) const {
    Dictionary state;
    for (size_t i = 0; i < entry.keys.size(); ++i) state.set(Variant(entry.keys[i].str()), entry.state[i]);
    return Dictionary{{STATE_KEY, state},
                      {BASELINE_KEY, entry.baseline},
                      {MOTION_KEY, entry.motion},
                      {FACTORY_KEY, int64_t(entry.factory)}};
}

// Clears the id from the lookup, the scan list, the hot list and each guest's marks, but leaves
// _order and _entries to the caller, which compacts them in one pass. The id must not be a
// reference into one of these containers, because it is still read after the first erase.
void Replication::_forget(const String& id) {
    _tracked.erase(id);
    auto at = std::find(_scan.begin(), _scan.end(), id);
    if (at != _scan.end()) {
        const size_t index = static_cast<size_t>(at - _scan.begin());
        _scan.erase(at);
        // The ids after it move down one place, and the cursor with them.
        if (index < _cursor) --_cursor;
        if (_cursor >= _scan.size()) _cursor = 0;
    }
    _hot.erase(std::remove(_hot.begin(), _hot.end(), id), _hot.end());
    for (auto& [peer, sent] : _sent) sent.erase(id);
}

void Replication::_host_tick() {
    ++_tick;
    _discover();

    // The highlight of the host's own focus is this machine's, never the guests'.
    Interactable* focused = nullptr;
    if (Node2D* own = _viewer_of(Session::HOST_PEER)) {
        if (auto* player = object_cast<Player>(own))
            focused = dynamic_cast<Interactable*>(player->focus.get());
    }
    // Switched off before any field is sampled and on again after the last. An early return added
    // in between would leave the host without its highlight.
    if (focused) focused->set_focused(false);

    _due.clear();
    _sampled_now.clear();
    const size_t n = _scan.size();
    if (n > 0) {
        // A rounded-up share of the list, so SCAN_STRIDE ticks cover a list that stays the same.
        // With 10 ids, a stride of 4 and the cursor at 8, the count is 3: places 8, 9 and 0 are
        // due and the cursor moves to 1.
        const size_t count = (n + SCAN_STRIDE - 1) / SCAN_STRIDE;
        for (size_t i = 0; i < count; ++i) _due.push_back(_scan[(_cursor + i) % n]);
        _cursor = (_cursor + count) % n;
    }
    // Stamping the tick number needs no reset afterwards, since an old stamp simply stops
    // matching.
    for (const String& id : _due) _tracked[id].due_at = _tick;

    Dictionary spawns;
    Dictionary changes;
    Array removed;
    std::vector<String> gone;
    for (size_t index = 0; index < _order.size(); ++index) {
        const String& id = _order[index];
        Tracked& entry = *_entries[index];
        Node* object = entry.object.get();
        if (!object || object->is_queued_for_deletion()) {
            removed.push_back(Variant(id));
            // Removal waits until the loop is over, because _forget would destroy the entry in
            // use. The id is copied here, so it outlives that entry.
            gone.push_back(id);
            continue;
        }
        const NetSchema& schema = *entry.schema;
        // A first sample fills the entry and goes out as a spawn with its motion included, so the
        // id need not become hot.
        if (!entry.sampled) {
            entry.sampled = true;
            entry.keys = _state_keys(object, schema);
            _sample_state(object, schema, entry.keys, entry.state);
            entry.poses = _pose_slots(object, schema);
            entry.baseline = _baseline_of(entry.poses);
            entry.motion = _sample_motion(object, schema, entry.poses);
            entry.version = 0;
            entry.estimate = estimate_of(entry.motion, id);
            spawns.set(Variant(id), _full_record(entry));
            continue;
        }
        // One pass over the typed fields: nothing is built for an entity whose state stands still.
        Dictionary changed;
        const size_t fields = schema.state.size();
        for (size_t i = 0; i < entry.keys.size(); ++i) {
            // The first keys line up with the schema's typed fields and are read through them;
            // keys beyond those are looked up by name.
            Variant value = i < fields ? schema.state[i]->get(*object) : _state_value(object, entry.keys[i]);
            if (value == entry.state[i] && !entry.restate) continue;
            changed.set(Variant(entry.keys[i].str()), value);
            // Moved only after the change record has taken the value; the other way round the
            // record would get a moved-from one.
            entry.state[i] = std::move(value);
        }
        entry.restate = false;
        if (!changed.empty()) {
            changes.set(Variant(id), changed);
            // Marking comes before the test below, so a state change also gets the motion sampled
            // in the same tick.
            _mark_hot(id, entry);
        }
        const bool busy =
            object->is_physics_processing() || (object->is_processing() && !schema.local_process);
        // A cold, idle entity is sampled only when its turn in the scan comes, which is how a move
        // made by other code is still noticed.
        if (entry.hot_at >= 0 || busy || entry.due_at == _tick) {
            _sampled_now.push_back(id);
            Array record = _sample_motion(object, schema, entry.poses);
            if (Variant(record) != entry.motion) {
                entry.motion = std::move(record);
                // The version rises only when the record differs. Guests' marks and snapshots
                // compare versions instead of records.
                ++entry.version;
                entry.estimate = estimate_of(entry.motion, id);
                _mark_hot(id, entry);
            }
        }
    }
    if (!gone.empty()) {
        for (const String& id : gone) _forget(id);
        // Their entries are gone with them; the order keeps the rest.
        std::unordered_set<String> dropped(gone.begin(), gone.end());
        // Compacts both lists in step. From a, b, c, d with b gone, c moves to place 1 and d to
        // place 2, and both lists shrink to 3.
        size_t kept = 0;
        for (size_t i = 0; i < _order.size(); ++i) {
            if (dropped.count(_order[i])) continue;
            // Moving a string onto itself empties it: the ids before the first removal stay put.
            if (kept != i) {
                _order[kept] = std::move(_order[i]);
                _entries[kept] = _entries[i];
            }
            ++kept;
        }
        _order.resize(kept);
        _entries.resize(kept);
    }
    // Hot long enough for a record and its repeats to reach even a far viewer, then cold again.
    _hot.erase(std::remove_if(_hot.begin(), _hot.end(),
                              [&](const String& id) {
                                  Tracked& entry = _tracked[id];
                                  // With HOT_TICKS at 10, an id last marked on tick 100 stays
                                  // through 110 and leaves on 111. Setting hot_at to -1 is what
                                  // lets _mark_hot append it again.
                                  if (_tick - entry.hot_at <= HOT_TICKS) return false;
                                  entry.hot_at = -1;
                                  return true;
                              }),
               _hot.end());

    if (focused) focused->set_focused(true);
    _send(spawns, changes, removed, _realm());
}

void Replication::_send(const Dictionary& spawns, const Dictionary& changes, const Array& removed,
                        int64_t realm) {
    MultiplayerAPI* api = _api();
    if (!api) return;
    const std::vector<int64_t> guests = _ready_guests();
    // A guest that left is forgotten; one that rejoins comes back under a new peer id.
    for (auto it = _full_state.begin(); it != _full_state.end();) {
        // Marks, snapshot and membership go together, and the set's element last, because its
        // value is the key for the other two.
        if (std::find(guests.begin(), guests.end(), *it) == guests.end()) {
            _sent.erase(*it);
            _snapshots.erase(*it);
            it = _full_state.erase(it);
        } else {
            ++it;
        }
    }
    const double time = host_time();
    // A quiet tick sends no state update, but motion still goes out, since repeats may be owed.
    const bool news = !spawns.empty() || !changes.empty() || !removed.empty() || realm != _realm_sent;
    for (int64_t peer : guests) {
        if (!_full_state.count(peer)) {
            _full_state.insert(peer);
            _sent[peer].clear();
            Dictionary all;
            auto& snapshot = _snapshots[peer];
            snapshot.clear();
            for (const String& id : _order) {
                const Tracked& entry = _tracked[id];
                if (!entry.sampled) continue;
                all.set(Variant(id), _full_record(entry));
                // Notes which motion version this guest was given, for _on_synced to compare with.
                snapshot[id] = entry.version;
            }
            // The first state goes alone: the guest has nothing yet to move.
            _tell(peer, STATE_UPDATE,
                  Array{Variant(time), all, Dictionary(), Array(), Variant(realm), Variant(true)});
            continue;
        }
        if (news)
            _tell(peer, STATE_UPDATE,
                  Array{Variant(time), spawns, changes, removed, Variant(realm), Variant(false)});
        _send_motion(peer);
    }
    // Recorded even with no guest present: a newcomer gets the realm along with its whole state.
    _realm_sent = realm;
}

void Replication::_send_motion(int64_t peer) {
    const Node2D* viewer = _viewer_of(peer);
    const Vector2 eye = viewer ? viewer->get_global_position() : Vector2();
    auto& sent = _sent[peer];
    const double time = host_time();
    Dictionary batch;
    int64_t size = 0;
    for (const String& id : _hot) {
        Tracked& entry = _tracked[id];
        Node* object = entry.object.get();
        if (!object) continue;
        // An object that is not a Node2D has no position to measure, so it is never thinned out by
        // distance. For a far one, with FAR_STRIDE at 4 and a hash of 6, the ticks that send are
        // 2, 6, 10 and so on.
        const auto* body = dynamic_cast<const Node2D*>(object);
        // Beyond NEAR an entity goes on one tick in FAR_STRIDE, its own tick set by its id.
        if (viewer && body && body != viewer && body->get_global_position().distance_to(eye) > NEAR &&
            (static_cast<uint64_t>(_tick) + entry.hash) % FAR_STRIDE != 0)
            continue;
        // Touched only after the distance test, so a tick skipped for distance uses up no repeat.
        Sent& mark = sent[id];
        if (mark.version == entry.version) {
            if (mark.repeats == 0) continue;
            --mark.repeats;
        } else {
            mark.version = entry.version;
            // With REPEATS at 2, a new version goes out three times in all, then stays silent
            // until the version changes.
            mark.repeats = REPEATS;
        }
        // Flushes before the record that would overflow. With a limit of 1000 and sizes 600, 300
        // and 200, the first two go together and the third opens a new batch. A single record
        // above the limit still goes, alone.
        if (!batch.empty() && size + entry.estimate > BATCH_BYTES) {
            _tell(peer, MOTION, Array{Variant(time), batch});
            batch = Dictionary();
            size = 0;
        }
        batch.set(Variant(id), entry.motion);
        size += entry.estimate;
    }
    if (!batch.empty()) _tell(peer, MOTION, Array{Variant(time), batch});
}

void Replication::broadcast_fx(const StringName& kind, Node* host_node, const Vector2& position,
                               const Array& args) {
    MultiplayerAPI* api = _api();
    if (!api || !Session::runs_rules(this)) return;
    String reference;
    const Node* world = _world.get();
    // Climbs from the node to the nearest one with a network id, stopping at the world. If none is
    // found the reference stays empty.
    for (const Node* n = host_node; n && n != world; n = n->get_parent()) {
        if (!n->has_meta(NET_ID)) continue;
        reference = n->get_meta(NET_ID).to_string();
        break;
    }
    // A position that is not finite marks an effect without a place, which goes to guests at any
    // distance. The position serves only this range test and is not sent.
    const bool placed = position.is_finite();
    for (int64_t peer : _ready_guests()) {
        // A guest without its whole state yet is passed over.
        if (!_full_state.count(peer)) continue;
        const Node2D* viewer = _viewer_of(peer);
        if (placed && viewer && viewer->get_global_position().distance_to(position) > FX_RANGE) continue;
        _tell(peer, FX, Array{Variant(kind), Variant(reference), args});
    }
}

void Replication::_on_synced() {
    MultiplayerAPI* api = _api();
    if (!api || !Session::runs_rules(this)) return;
    const int64_t peer = api->get_remote_sender_id();
    auto snapshot = _snapshots.find(peer);
    // The snapshot is used up by the first call, so a repeated one from the same peer ends here.
    if (snapshot == _snapshots.end() || !_full_state.count(peer)) return;
    // The whole state travels reliably and the motion behind it does not, so the motion that overtook it
    // found nothing to move on the guest: what moved since the state was taken goes again, repeated, and
    // what then stood still is not left where the state put it.
    auto& sent = _sent[peer];
    for (size_t index = 0; index < _order.size(); ++index) {
        const String& id = _order[index];
        Tracked& entry = *_entries[index];
        auto taken = snapshot->second.find(id);
        if (taken != snapshot->second.end() && taken->second == entry.version) continue;
        // Only this guest's mark is dropped. The id becomes hot for all, but a guest whose mark is
        // at the current version with no repeats left is sent nothing more.
        sent.erase(id);
        _mark_hot(id, entry);
    }
    _snapshots.erase(snapshot);
}

void Replication::_on_ended(bool won, const String& reason) {
    // Unlike effects, this also goes to ready guests that have not had their whole state.
    for (int64_t peer : _ready_guests()) _tell(peer, END, Array{Variant(won), Variant(reason)});
}

void Replication::_tell(int64_t peer, const StringName& name, const Array& args) {
    // The call's result is dropped, so callers do not learn of a failed send; without an API
    // nothing is sent.
    if (MultiplayerAPI* api = _api()) (void)api->rpc_id(peer, name, args);
}
