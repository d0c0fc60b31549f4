// How a co-op run outlives the loss of a client: the member stays as an absent seat with its character
// parked in the world, and the same person takes the seat back by joining again under the same name with
// the seat's key, under a new peer id, finding everything the host kept. A client whose connection hangs
// is replaced the same way once its input has been silent for SEAT_STALE_MS. The party's defeat test
// lives here too, since an absent member counts as down.
#include <fmt/format.h>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "engine/net/multiplayer_api.h"
#include "game/actors/player.h"
#include "game/network/seat_key.h"
#include "game/network/session.h"
#include "game/network/session_names.h"
#include "game/props/grave_cross.h"
#include "game/world/survival.h"

using namespace SessionNames;

namespace {

String name_of(const Dictionary& member) {
    return member.get(NAME, Variant(String())).to_string();
}

}  // namespace

Dictionary* Session::_member(int64_t peer) {
    Variant* member = roster.find(Variant(peer));
    return member ? member->get_if<Dictionary>() : nullptr;
}

void Session::_issue_seat_key(int64_t peer) {
    PackedByteArray key = SeatKey::draw();
    if (key.empty()) {
        // Without the secure source the seat has no key, and no rejoin can ever claim it.
        Log::warning("The secure random source failed: this member's seat cannot be taken back.");
        return;
    }
    _seat_keys[peer] = key;
    _tell(peer, SEAT_KEY, Array{Variant(std::move(key))});
}

void Session::_seat(const Array& args) {
    if (!is_client() || !SeatKey::is_key(args[0])) return;
    if (SeatKey::keep(_place, args[0].to_bytes()) != OK)
        Log::warning(fmt::format("Could not keep the seat's key: {}", Files::last_error));
}

void Session::forget_seat() {
    if (SeatKey::forget() != OK)
        Log::warning(fmt::format("Could not remove the seat's key: {}", Files::last_error));
}

void Session::_park(int64_t peer) {
    Dictionary* member = _member(peer);
    if (!member || member->get(ABSENT, Variant(false)).to_bool()) return;
    Player* actor = _actor_of(peer);
    member->set(ABSENT, true);
    member->set(FELL, actor != nullptr && actor->dead);
    if (actor) actor->park();
    ready_peers.erase(Variant(peer));
    _forget_peer(peer);
    const String name = name_of(*member);
    _broadcast_roster();
    changed.emit();
    _notice(fmt::format("{} lost connection. They can rejoin.", name));
}

void Session::_notice(const String& text) {
    for (int64_t peer : _loaded_guests()) _tell(peer, ACTION_RESULT, Array{Variant(text)});
    action_result(text);
}

void Session::_rejoin(int64_t sender, const Array& args) {
    const Variant& version = args[0];
    const Variant& nickname = args[1];
    const Variant key = args.size() > 5 ? args[5] : Variant();
    // Another game, the party's own load, or a sender that already holds a seat: there is none.
    const bool looks = version.get_type() == Variant::INT && version.to_int() == PROTOCOL &&
                       nickname.get_type() == Variant::STRING && !_loading_at && !roster.has(Variant(sender));
    const int64_t seat = looks ? _vacant_seat(clean_name(nickname.to_string()), sender, key) : 0;
    if (seat == 0) {
        _tell(sender, TOLD_TO_LEAVE, Array{Variant(NO_SEAT)});
        return;
    }
    // A silent member is parked before its seat changes hands, as if its connection had broken.
    _park(seat);
    _reseat(seat, sender);
}

bool Session::_holds_key(const Dictionary& member, int64_t peer, const Variant& key) const {
    if (!SeatKey::is_key(key)) return false;
    const int64_t seat = member.get(SEAT, Variant(peer)).to_int();
    auto kept = _seat_keys.find(seat);
    return kept != _seat_keys.end() && Crypto::constant_time_equals(kept->second, key.to_bytes());
}

int64_t Session::_vacant_seat(const String& name, int64_t sender, const Variant& key) const {
    const uint64_t now = Clock::get_ticks_msec();
    // An absent seat first, then a silent one, each in roster order; the host's seat is never taken.
    for (bool absent : {true, false}) {
        for (int64_t i = 0; i < roster.size(); ++i) {
            const int64_t peer = roster.key_at(i).to_int();
            const Dictionary* member = roster.value_at(i).get_if<Dictionary>();
            if (peer == HOST_PEER || peer == sender || !member || name_of(*member) != name) continue;
            if (member->get(ABSENT, Variant(false)).to_bool() != absent) continue;
            if (!absent) {
                auto heard = _input_times.find(peer);
                if (heard != _input_times.end() && now - heard->second <= SEAT_STALE_MS) continue;
            }
            if (_holds_key(*member, peer, key)) return peer;
        }
    }
    return 0;
}

void Session::_reseat(int64_t from, int64_t to) {
    // The record keeps everything the host held for it; what the rejoining client sent counts for nothing.
    const Variant record = roster.get(Variant(from));
    roster.erase(Variant(from));
    roster.set(Variant(to), record);
    _unregistered.erase(to);
    _rejoining.erase(from);
    // The hung connection goes at once; its departure then finds nobody.
    if (peer_connected(from)) _drop(from, true);
    _rekey_actors();
    _broadcast_roster();
    changed.emit();
    _rejoining[to] = Clock::get_ticks_msec();
    _tell(to, BEGIN);
}

void Session::_resume(int64_t peer) {
    Dictionary* member = _member(peer);
    if (!member) return;
    const bool fell = member->get(FELL, Variant(false)).to_bool();
    member->erase(ABSENT);
    member->erase(FELL);
    const String name = name_of(*member);
    _rejoining.erase(peer);
    if (Player* actor = _actor_of(peer)) {
        // A fallen co-op player stays down, hidden, and its cross waits for candles as before.
        if (!fell) actor->present_revive();
        // The client's prediction starts again where the character stands.
        actor->teleport(actor->get_global_position());
    }
    _broadcast_roster();
    changed.emit();
    _tell(peer, LAUNCH);
    _notice(fmt::format("{} rejoined.", name));
}

void Session::_rekey_actors() {
    std::map<int64_t, ObjectRef<Player>> by_seat;
    for (const auto& [key, ref] : actors)
        if (Player* actor = ref.get()) by_seat[actor->seat] = ref;
    std::vector<std::pair<int64_t, ObjectRef<Player>>> table;
    std::map<int64_t, int64_t> renamed;  // old peer id to new
    for (int64_t i = 0; i < roster.size(); ++i) {
        const int64_t key = roster.key_at(i).to_int();
        const Dictionary* member = roster.value_at(i).get_if<Dictionary>();
        const Variant seat = member ? member->get(SEAT, Variant(key)) : Variant(key);
        auto found = by_seat.find(seat.get_type() == Variant::INT ? seat.to_int() : key);
        if (found == by_seat.end()) continue;
        Player* actor = found->second.get();
        if (actor->network_id != key) {
            renamed[actor->network_id] = key;
            actor->network_id = key;
        }
        table.emplace_back(key, found->second);
    }
    actors = std::move(table);
    Node* entities = world ? world->get_node_or_null("Entities") : nullptr;
    if (renamed.empty() || !entities) return;
    // A fallen player's cross answers to its new id, so companions can still light it.
    for (Node* child : entities->get_children()) {
        auto* cross = object_cast<GraveCross>(child);
        if (!cross) continue;
        auto to = renamed.find(cross->fallen_id);
        if (to != renamed.end()) cross->fallen_id = to->second;
    }
}

void Session::_defeat_test() {
    if (!active || is_client() || !playing || !world) return;
    auto* survival = world->get_node_as<Survival>("Survival");
    if (!survival) return;
    if (survival->aubrel()) {
        survival->wake_fallen();
        return;
    }
    // An absent member counts as down whatever its character says: a revival while it was away (the
    // night clock's waking passes over absent seats, but not every rising does) must not keep the run
    // going with nobody at the controls.
    for (const auto& [peer, ref] : actors) {
        const Player* actor = ref.get();
        if (actor && !actor->dead && !is_absent(peer)) return;
    }
    survival->_lose(PARTY_FALLEN);
}

void Session::_drop_stalled_rejoins(uint64_t now) {
    // The party's loading limit covers only its own load: a rejoiner whose world never loads would
    // otherwise hang on to its seat and a transport slot for ever. Its seat stays absent for the next try.
    for (auto it = _rejoining.begin(); it != _rejoining.end();) {
        if (now - it->second <= LOADING_MS) {
            ++it;
            continue;
        }
        const int64_t peer = it->first;
        it = _rejoining.erase(it);
        if (peer_connected(peer)) _drop(peer, true);
    }
}
