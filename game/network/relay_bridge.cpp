/*
 * Moves session datagrams between loopback sockets and one relay socket, sealing and opening them
 * with `RelayWire`. `open` checks the ticket and starts the address lookup; from then on
 * `_process` drives the lookup, the ticket deadline, registration, keep-alives, traffic in both
 * directions and the stall watch, in that order. A non-empty `_bundle` marks the bridge as live.
 * `close` empties it and destroys `_wire`, so after a step that may close the bridge `_live` is
 * tested before `_wire` is used again. `_inbox` is one scratch buffer shared by receiving and
 * forwarding.
 */
#include "game/network/relay_bridge.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/net/ip.h"

QCLASS_IMPL(RelayBridge)

namespace {

const char* const LOOPBACK = "127.0.0.1";
const char* const TEXT_LOST = "The online connection was lost. Please rejoin the room.";
const char* const TEXT_UNREACHED = "Could not reach the online relay. Please try again.";
const char* const TEXT_CANT_OPEN = "Could not open the online relay connection.";

int64_t now_ms() {
    return static_cast<int64_t>(Clock::get_ticks_msec());
}

// Null both for a missing field and for one of another type, so callers need one test. The pointer
// refers into `d` and holds only while `d` is unchanged.
const String* text_field(const Dictionary& d, const char* name) {
    const Variant* v = d.find(Variant(name));
    return v ? v->get_if<String>() : nullptr;
}

}  // namespace

RelayBridge::RelayBridge() {
    set_name("RelayBridge");
    // The relay must hear from us while the game stands paused behind a menu, or the room is lost.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_physics_process(false);
}

RelayBridge::~RelayBridge() {
    close();
}

// Leaving the tree is final, because `close` sets `_closed`: a bridge put back into the tree stays
// dead.
void RelayBridge::_exit_tree() {
    close();
}

// May run repeatedly, since `_fail`, `_exit_tree` and the destructor all lead here; setting
// `_resolving` to -1 keeps a lookup from being erased twice. `acknowledged`, `hosting` and the
// ports keep their last values, so they do not tell whether the bridge still runs.
void RelayBridge::close() {
    _closed = true;
    _bundle.clear();
    _wire.reset();
    _pending.reset();
    _pending_bundle.clear();
    registering = false;
    if (_resolving >= 0) IP::erase_resolve_item(_resolving);
    _resolving = -1;
    _remote.close();
    local.close();
    _routes.clear();
}

Error RelayBridge::open(const Dictionary& ticket, int target_port) {
    if (_opened || _closed) return ERR_ALREADY_IN_USE;
    const Variant* relay = ticket.find(Variant("relay"));
    const Dictionary* relay_fields = relay ? relay->get_if<Dictionary>() : nullptr;
    const String* relay_host = relay_fields ? text_field(*relay_fields, "host") : nullptr;
    const Variant* relay_port = relay_fields ? relay_fields->find(Variant("port")) : nullptr;
    const String* player = text_field(ticket, "playerId");
    const String* host = text_field(ticket, "hostId");
    if (!relay_host || relay_host->empty() || !relay_port || relay_port->get_type() != Variant::INT ||
        relay_port->to_int() < 1 || relay_port->to_int() > 65535 || !player || !host)
        return ERR_INVALID_PARAMETER;
    PackedByteArray host_id = RelayWire::uuid_bytes(*host);
    if (host_id.empty() || RelayWire::uuid_bytes(*player).empty()) return ERR_INVALID_PARAMETER;
    // A throwaway wire tries the session id and key before any socket or lookup exists, so a
    // refusal here leaves nothing to undo. `renew` builds the wire that is kept.
    RelayWire probe;
    if (probe.setup(ticket) != OK) return ERR_INVALID_DATA;

    // Only the host needs `target_port`, as the place its guests' datagrams go; a guest ignores
    // it.
    const bool as_host = *player == *host;
    if (as_host && (target_port < 1 || target_port > 65535)) return ERR_INVALID_PARAMETER;
    // Port 0 lets the system pick any free port.
    if (!as_host) {
        // Only this machine's own session client may reach the bridge.
        if (Error e = local.bind(0, LOOPBACK); e != OK) return e;
    }
    _relay_port = static_cast<int>(relay_port->to_int());
    // A lookup that is still waiting, or has already failed, stays in `_resolving` for
    // `_await_relay_address` to settle on a later frame.
    _resolving = IP::resolve_hostname_queue_item(*relay_host);
    // A dotted address is known at once, so a socket that cannot connect is the caller's error.
    if (IP::get_resolve_item_status(_resolving) == IP::RESOLVER_STATUS_DONE) {
        String address = IP::get_resolve_item_address(_resolving);
        IP::erase_resolve_item(_resolving);
        _resolving = -1;
        if (Error e = _remote.connect_to_host(address, _relay_port); e != OK) {
            local.close();
            return e;
        }
    }
    hosting = as_host;
    host_port = as_host ? target_port : 0;
    _host_id = std::move(host_id);
    // Spelled by `uuid_text`, as `_deliver` spells senders, so the two compare equal however the
    // ticket wrote its hex digits.
    _host_text = RelayWire::uuid_text(_host_id);
    // Must come before `renew`, which refuses a bridge that is not opened.
    _opened = true;
    return renew(ticket);
}

Error RelayBridge::renew(const Dictionary& ticket) {
    if (!_opened || _closed) return ERR_UNCONFIGURED;
    // Built aside, so an unreadable ticket leaves the current wire and any registration under way
    // untouched.
    auto wire = std::make_unique<RelayWire>();
    if (wire->setup(ticket) != OK || !text_field(ticket, "ticket")) {
        Log::warning("Ignored a relay ticket that cannot be read; the current one carries on.");
        return ERR_INVALID_DATA;
    }
    const int64_t now = now_ms();
    // A ticket's life counts from its arrival here: one taken at 100000 ms lasts until 185000 ms.
    // A pending ticket's deadline takes effect only when `_receive` swaps that ticket in.
    if (!acknowledged) {
        _wire = std::move(wire);
        _bundle = ticket;
        _deadline = now + TICKET_LIFE_MS;
        _pending.reset();
        _pending_bundle.clear();
    } else {
        _pending = std::move(wire);
        _pending_bundle = ticket;
        _pending_deadline = now + TICKET_LIFE_MS;
    }
    registering = true;
    _register_started = now;
    // Forgetting the last send lets the next update register without waiting out the retry
    // interval.
    _register_sent = NEVER;
    return OK;
}

// Ids are compared as text with the route keys, so they must be spelled as `uuid_text` spells
// them.
void RelayBridge::sync_members(const std::vector<String>& ids) {
    for (auto it = _routes.begin(); it != _routes.end();) {
        if (std::find(ids.begin(), ids.end(), it->first) == ids.end())
            it = _routes.erase(it);
        else
            ++it;
    }
}

// Closes first, so a handler of `failed` already finds the bridge stopped.
void RelayBridge::_fail(const String& message) {
    close();
    failed.emit(message);
}

// True once the relay address is settled and the socket connected. False means either still
// waiting or failed; the caller tells them apart with `_live`.
bool RelayBridge::_await_relay_address() {
    if (_resolving < 0) return true;
    switch (IP::get_resolve_item_status(_resolving)) {
        case IP::RESOLVER_STATUS_WAITING:
            return false;
        case IP::RESOLVER_STATUS_DONE: {
            String address = IP::get_resolve_item_address(_resolving);
            IP::erase_resolve_item(_resolving);
            _resolving = -1;
            if (_remote.connect_to_host(address, _relay_port) == OK) return true;
            break;
        }
        default:
            IP::erase_resolve_item(_resolving);
            _resolving = -1;
            break;
    }
    _fail(TEXT_CANT_OPEN);
    return false;
}

void RelayBridge::_process(double) {
    if (!_live()) return;
    // A waiting lookup does not end the update: the deadline and the registration time-out below
    // keep running, so a name that never resolves still ends in `failed`. Sending is held back by
    // the `is_connected` tests.
    if (!_await_relay_address()) {
        if (!_live()) return;
    }
    const int64_t now = now_ms();
    if (now > _deadline) {
        _fail(TEXT_LOST);
        return;
    }
    if (registering) {
        _register(now);
        if (!_live()) return;
    }
    // NEVER is tested before the subtraction, which would overflow with INT64_MIN. The first
    // keep-alive therefore goes out on the update after the acknowledgement, the next ones at
    // least 10 seconds apart.
    if (acknowledged && (_ping_sent == NEVER || now - _ping_sent >= PING_MS) && _remote.is_connected()) {
        _put(_wire->pack(RelayWire::KIND_KEEPALIVE));
        _ping_sent = now;
    }
    _receive(now);
    if (!_live()) return;
    _forward();
    _watch_stall(now);
}

void RelayBridge::_register(int64_t now) {
    const bool renewal = _pending != nullptr;
    // With a send every 400 ms at most, the 10 seconds allow about 25 attempts.
    if (now - _register_started > REGISTER_TIMEOUT_MS) {
        if (!renewal) {
            _fail(TEXT_UNREACHED);
            return;
        }
        // An unanswered renewal changes nothing: the current ticket goes on until its own deadline.
        _pending.reset();
        _pending_bundle.clear();
        registering = false;
        return;
    }
    if (!_remote.is_connected()) return;
    if (_register_sent != NEVER && now - _register_sent < REGISTER_RETRY_MS) return;
    // A renewal is sealed with the keys of the ticket it announces, while data and keep-alives
    // still go out under `_wire`.
    RelayWire& candidate = renewal ? *_pending : *_wire;
    const Dictionary& ticket = renewal ? _pending_bundle : _bundle;
    const String* text = text_field(ticket, "ticket");
    _put(candidate.pack(RelayWire::KIND_REGISTRATION, PackedByteArray(), text ? *text : String()));
    _register_sent = now;
}

void RelayBridge::_receive(int64_t now) {
    _inbox.clear();
    _remote.receive(_inbox, RECEIVE_BUDGET, RelayWire::MAX_DATAGRAM);
    for (const PacketPeerUDP::Datagram& d : _inbox) {
        // The current keys are tried first and the pending ones only when those fail, so traffic
        // flows under the old ticket until the relay switches.
        std::optional<RelayWire::Opened> opened = _wire->unpack(d.data);
        bool by_pending = false;
        if (!opened && _pending) {
            opened = _pending->unpack(d.data);
            by_pending = opened.has_value();
        }
        // What neither wire opens does not count as hearing the relay, so stray datagrams cannot
        // hide a stall.
        if (!opened) continue;
        _heard = now;
        if (by_pending) {
            // The relay now seals with the renewed ticket's keys: from here on only they open its datagrams.
            _wire = std::move(_pending);
            _bundle = std::move(_pending_bundle);
            _pending_bundle.clear();
            _deadline = _pending_deadline;
            registering = false;
        }
        // Only the first registration ends here. A renewal is completed by the swap above,
        // whatever kind of datagram brought it about.
        if (opened->kind == RelayWire::KIND_ACKNOWLEDGEMENT && opened->payload.empty() && registering &&
            !_pending && !acknowledged) {
            registering = false;
            acknowledged = true;
            registered.emit();
            // A handler of `registered` may close the bridge, and the next turn of the loop would
            // then use a destroyed `_wire`.
            if (!_live()) return;
        } else if (opened->kind == RelayWire::KIND_DATA && opened->payload.size() > RelayWire::ID_SIZE) {
            _deliver(opened->payload);
        }
    }
}

// The payload starts with the sender's member id and the rest is the session datagram; the caller
// has checked that at least one byte follows the id.
void RelayBridge::_deliver(const PackedByteArray& payload) {
    const uint8_t* datagram = payload.data() + RelayWire::ID_SIZE;
    const size_t size = payload.size() - RelayWire::ID_SIZE;
    String sender = RelayWire::uuid_text(payload.data(), RelayWire::ID_SIZE);
    if (hosting) {
        auto it = _routes.find(sender);
        if (it == _routes.end()) {
            // With four routes in place, a fifth sender is dropped until `sync_members` frees one.
            if (_routes.size() >= MAX_GUESTS) return;
            auto route = std::make_unique<Route>();
            route->id.assign(payload.begin(), payload.begin() + RelayWire::ID_SIZE);
            if (route->socket.connect_to_host(LOOPBACK, host_port) != OK) return;
            // A route enters the map only once its socket is connected, so after a failure the
            // sender's next datagram tries again.
            it = _routes.emplace(sender, std::move(route)).first;
        }
        // Datagrams may be lost anywhere on the way; the session's own transport resends what must arrive.
        (void)it->second->socket.put_packet(datagram, size);
        return;
    }
    // A guest speaks only with the host, and only once its own session client is known.
    if (sender != _host_text || guest_port == 0) return;
    (void)local.put_packet(datagram, size);  // lost like any datagram; the session resends what must arrive
}

void RelayBridge::_forward() {
    // Needed although `_process` has just tested it, because the session also calls this directly.
    if (!_live()) return;
    if (hosting) {
        for (auto& [member, route] : _routes) {
            _inbox.clear();
            route->socket.receive(_inbox, RECEIVE_BUDGET, MAX_PAYLOAD);
            // Outbound, the id in front names the guest the datagram is for, not its sender.
            for (const PacketPeerUDP::Datagram& d : _inbox) _send(route->id, d.data.data(), d.data.size());
        }
        return;
    }
    _inbox.clear();
    local.receive(_inbox, RECEIVE_BUDGET, MAX_PAYLOAD);
    for (const PacketPeerUDP::Datagram& d : _inbox) {
        if (guest_port != 0 && d.port != guest_port) continue;
        // The first sender on loopback is taken as the session client for the rest of the bridge's
        // life; datagrams from other ports are skipped above.
        if (guest_port == 0) {
            guest_port = d.port;
            // The loopback address and a port that a datagram came from are always taken.
            (void)local.set_dest_address(LOOPBACK, guest_port);
        }
        _send(_host_id, d.data.data(), d.data.size());
    }
}

void RelayBridge::_send(const PackedByteArray& member, const uint8_t* data, size_t size) {
    // Nothing is queued: what arrives before the acknowledgement is dropped. The 16-byte id comes
    // on top of the limit, so a full 1392-byte datagram makes a 1408-byte payload.
    if (!acknowledged || size < 1 || size > MAX_PAYLOAD || !_remote.is_connected()) return;
    PackedByteArray payload;
    payload.reserve(member.size() + size);
    payload.insert(payload.end(), member.begin(), member.end());
    payload.insert(payload.end(), data, data + size);
    _put(_wire->pack(RelayWire::KIND_DATA, payload));
}

void RelayBridge::_put(const PackedByteArray& datagram) {
    // An empty array is how `pack` reports failure.
    if (datagram.empty()) {
        Log::warning_once("relay_bridge:unsealed", "A relay datagram could not be sealed and was dropped.");
        return;
    }
    (void)_remote.put_packet(datagram);  // lost like any datagram; the session resends what must arrive
}

// Silence matters only while a session talks through the bridge and no registration is under way.
// If the relay was last heard at 10000 ms, `stalled` is emitted at about 16000 ms, then about
// every 6 seconds until something opens again.
void RelayBridge::_watch_stall(int64_t now) {
    const bool talking = hosting ? !_routes.empty() : guest_port != 0;
    if (!acknowledged || registering || !talking || _heard == NEVER) return;
    if (now - _heard < STALL_MS) return;
    if (_stall_reported != NEVER && now - _stall_reported < STALL_MS) return;
    _stall_reported = now;
    stalled.emit();
}
