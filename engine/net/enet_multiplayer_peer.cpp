/*
 * Runs one ENet host, as server or client, behind the MultiplayerPeer interface. _open creates the
 * host; poll() then takes ENet's events and turns them into queued connection and packet events,
 * while put_packet maps session channels and modes to ENet's and sends. On the server each
 * client's id lives both in _peers and in its ENetPeer's data field, and the two must change
 * together. A client stays in CONNECTION_CONNECTING until the id message arrives, and packets that
 * overtake it wait in _early. After a lost connection the host object remains, so close() must
 * come before the next create call.
 */
#include "engine/net/enet_multiplayer_peer.h"

#include <enet/enet.h>

#include <cstdlib>

#include "engine/core/log.h"

// The header keeps its own copy of this constant without including ENet; the build stops if the
// two differ.
static_assert(ENetMultiplayerPeer::THROTTLE_SCALE == ENET_PEER_PACKET_THROTTLE_SCALE);

namespace {

// ENet channel 0 carries only the host's system messages; a session's channel 0 has one ENet channel
// for reliable packets and one for unreliable ones (so a lost reliable packet never holds up input),
// and every further session channel has its own.
constexpr int SYSTEM_CHANNEL = 0;
constexpr int DEFAULT_RELIABLE_CHANNEL = 1;
constexpr int DEFAULT_UNRELIABLE_CHANNEL = 2;
constexpr int FIRST_USER_CHANNEL = 3;

// System message: this byte, then the client's id as 4 little-endian bytes.
constexpr uint8_t SYS_ASSIGN_ID = 1;
// The most packets a client holds while it waits for its id; further ones are dropped.
constexpr size_t EARLY_LIMIT = 256;
// Events taken from ENet in one poll, so that a flood cannot hold the frame.
constexpr int EVENTS_PER_POLL = 4096;

// Told once each: a peer that keeps sending them would otherwise fill the log.
void warn(const char* text) {
    Log::warning_once(text, text);
}

// The static initialiser runs once, so ENet starts on first use, a failure is remembered rather
// than retried, and the shutdown is registered only after a successful start.
bool enet_ready() {
    static bool ok = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return ok;
}

// Only channel 0 is split by mode. A further channel n maps to n + 2 whatever the mode: 1 becomes
// 3, 2 becomes 4. _deliver does the reverse, so both must change together.
int enet_channel_for(int channel, MultiplayerPeer::TransferMode mode) {
    if (channel == 0)
        return mode == MultiplayerPeer::TRANSFER_MODE_RELIABLE ? DEFAULT_RELIABLE_CHANNEL
                                                               : DEFAULT_UNRELIABLE_CHANNEL;
    return FIRST_USER_CHANNEL + channel - 1;
}

uint32_t flags_for(MultiplayerPeer::TransferMode mode) {
    switch (mode) {
        case MultiplayerPeer::TRANSFER_MODE_RELIABLE:
            return ENET_PACKET_FLAG_RELIABLE;
        case MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED:
            // Without this flag ENet silently sends an unreliable packet above the MTU reliably.
            return ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
        case MultiplayerPeer::TRANSFER_MODE_UNRELIABLE:
            return ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    }
    // Reached only by a value outside the enum.
    return ENET_PACKET_FLAG_RELIABLE;
}

// The data field holds the id itself cast to a pointer, so it must not be dereferenced. Null reads
// as 0, meaning that the connection has no id.
int64_t id_of(ENetPeer* peer) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(peer->data));
}

}  // namespace

ENetMultiplayerPeer::ENetMultiplayerPeer() = default;

ENetMultiplayerPeer::~ENetMultiplayerPeer() {
    close();
}

Error ENetMultiplayerPeer::create_server(int port, const String& bind_address, int max_clients,
                                         int channel_count) {
    if (max_clients < 1 || max_clients > ENET_PROTOCOL_MAXIMUM_PEER_ID) return ERR_INVALID_PARAMETER;
    return _open(true, bind_address, port, max_clients, channel_count);
}

Error ENetMultiplayerPeer::create_client(const String& address, int port, int channel_count) {
    // Port 0 makes sense only for binding, where the system picks one; a client needs a real port
    // to reach.
    if (port < 1) return ERR_INVALID_PARAMETER;
    return _open(false, address, port, 1, channel_count);
}

// Common to both roles. Arguments are checked and the address is resolved before a host exists, so
// those failures leave nothing to undo, and the members are set only once the host is made.
Error ENetMultiplayerPeer::_open(bool server, const String& address, int port, int max_clients,
                                 int channel_count) {
    if (_host) return ERR_ALREADY_IN_USE;
    if (port < 0 || port > 65535 || channel_count < 0 || channel_count > MAX_CHANNELS)
        return ERR_INVALID_PARAMETER;
    if (!enet_ready()) return ERR_CANT_CREATE;
    // The three fixed channels come first: a channel_count of 2 gives five ENet channels, 0 to 4.
    const size_t enet_channels = static_cast<size_t>(FIRST_USER_CHANNEL + channel_count);

    ENetAddress target{};
    target.port = static_cast<enet_uint16>(port);
    if (server) {
        if (address == "*") {
            target.host = ENET_HOST_ANY;
        } else if (enet_address_set_host_ip(&target, address.c_str()) != 0) {
            return ERR_INVALID_PARAMETER;
        }
        _host = enet_host_create(&target, static_cast<size_t>(max_clients), enet_channels, 0, 0);
    } else {
        // A dotted address needs no lookup; a host name is looked up once, when the player joins.
        if (enet_address_set_host_ip(&target, address.c_str()) != 0 &&
            enet_address_set_host(&target, address.c_str()) != 0)
            return ERR_CANT_RESOLVE;
        _host = enet_host_create(nullptr, 1, enet_channels, 0, 0);
    }
    if (!_host) return ERR_CANT_CREATE;

    _host->mtu = MTU;
    // Peers were reset with ENet's default MTU when the host was made; a connecting peer would keep it.
    for (size_t i = 0; i < _host->peerCount; ++i) _host->peers[i].mtu = MTU;
    _host->maximumPacketSize = MAX_PACKET_BYTES;
    _host->maximumWaitingData = MAX_WAITING_BYTES;

    ENetAddress bound{};
    // Asks the socket for its port, since with port 0 the system chose the number.
    if (enet_socket_get_address(_host->socket, &bound) == 0) _bound_port = bound.port;
    _server = server;
    _channel_count = channel_count;
    // Numbering starts again with every opened host, so an id is unique only within one session.
    _next_id = 2;
    if (server) {
        // A server is connected as soon as its host exists, and no event announces it.
        _unique_id = TARGET_PEER_SERVER;
        _status = CONNECTION_CONNECTED;
        return OK;
    }
    // This only starts the handshake; later polls carry it out.
    _server_peer = enet_host_connect(_host, &target, enet_channels, 0);
    if (!_server_peer) {
        close();
        return ERR_CANT_CREATE;
    }
    _server_peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(TARGET_PEER_SERVER));
    _unique_id = 0;
    _status = CONNECTION_CONNECTING;
    return OK;
}

// Acts on the open host only. A call before create_server or create_client is ignored, and a new
// host starts without compression.
void ENetMultiplayerPeer::set_compression_enabled(bool enabled) {
    if (!_host) return;
    if (enabled)
        enet_host_compress_with_range_coder(_host);
    else
        enet_host_compress(_host, nullptr);
}

// Like compression, this is lost unless the host is already open.
void ENetMultiplayerPeer::set_bandwidth_limit(uint32_t incoming, uint32_t outgoing) {
    if (_host) enet_host_bandwidth_limit(_host, incoming, outgoing);
}

void ENetMultiplayerPeer::set_peer_throttle(int64_t peer, uint32_t interval_ms, uint32_t acceleration,
                                            uint32_t deceleration) {
    if (ENetPeer* p = _find(peer)) enet_peer_throttle_configure(p, interval_ms, acceleration, deceleration);
}

void ENetMultiplayerPeer::set_peer_timeout(int64_t peer, uint32_t limit, uint32_t minimum_ms,
                                           uint32_t maximum_ms) {
    if (ENetPeer* p = _find(peer)) enet_peer_timeout(p, limit, minimum_ms, maximum_ms);
}

uint32_t ENetMultiplayerPeer::get_peer_round_trip_ms(int64_t peer) const {
    ENetPeer* p = _find(peer);
    return p ? p->roundTripTime : 0;
}

uint64_t ENetMultiplayerPeer::get_received_bytes() const {
    return _host ? _host->totalReceivedData : 0;
}

// Sends without taking events, so nothing new reaches the queue before the next poll.
void ENetMultiplayerPeer::flush() {
    if (_host) enet_host_flush(_host);
}

// A client knows just one peer, the host, and finds it even while still connecting. Unknown ids
// give null, which the setters above ignore.
ENetPeer* ENetMultiplayerPeer::_find(int64_t peer) const {
    if (!_host) return nullptr;
    if (!_server) return peer == TARGET_PEER_SERVER ? _server_peer : nullptr;
    auto it = _peers.find(peer);
    return it == _peers.end() ? nullptr : it->second;
}

void ENetMultiplayerPeer::poll() {
    if (!_host) return;
    ENetEvent event;
    for (int n = 0; n < EVENTS_PER_POLL && _host; ++n) {
        // With a timeout of 0 this never waits: it sends what is queued, reads the socket and
        // returns at most one event.
        int got = enet_host_service(_host, &event, 0);
        // 0 means no event is left and a negative value is an error; both end this poll.
        if (got <= 0) break;
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                _handle_connect(event.peer);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                _handle_disconnect(event.peer);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                _handle_receive(event.peer, event.channelID, event.packet->data, event.packet->dataLength,
                                event.packet->flags);
                // A received packet belongs to the caller. _deliver has copied its bytes by now,
                // so it can go.
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
}

void ENetMultiplayerPeer::_handle_connect(ENetPeer* peer) {
    if (!_server) return;  // the client waits for its id instead
    int64_t id = _next_id++;
    peer->data = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    // Entered before the event is queued, so whoever handles PEER_CONNECTED can send to this id at
    // once.
    _peers[id] = peer;
    // Lowest byte first: id 258 is sent as 2, 1, 0, 0, and the client reads back 2 + 1 * 256.
    uint8_t message[5] = {SYS_ASSIGN_ID, static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                          static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)};
    // A peer that cannot be sent its id has already gone, and its disconnect follows; short of memory,
    // the client is left waiting for an id until its connection times out.
    (void)_send(peer, SYSTEM_CHANNEL, message, sizeof message, ENET_PACKET_FLAG_RELIABLE);
    _queue_peer(Event::PEER_CONNECTED, id);
}

void ENetMultiplayerPeer::_handle_disconnect(ENetPeer* peer) {
    if (!_server) {
        // Must be read before the status changes: losing the host while still waiting for an id is
        // reported as a failed connection, not as a disconnect.
        bool was_connected = _status == CONNECTION_CONNECTED;
        _status = CONNECTION_DISCONNECTED;
        _server_peer = nullptr;
        _early.clear();
        _queue_peer(was_connected ? Event::PEER_DISCONNECTED : Event::CONNECTION_FAILED, TARGET_PEER_SERVER);
        return;
    }
    int64_t id = id_of(peer);
    // ENet reuses its peer slots, so an old id must not stay behind in one.
    peer->data = nullptr;
    if (id == 0 || !_peers.erase(id)) return;  // already dropped at once
    _queue_peer(Event::PEER_DISCONNECTED, id);
}

void ENetMultiplayerPeer::_handle_receive(ENetPeer* peer, int enet_channel, const uint8_t* data, size_t size,
                                          uint32_t flags) {
    if (enet_channel == SYSTEM_CHANNEL) {
        // Only the host speaks on the system channel, once, to name the client.
        if (_server || _status != CONNECTION_CONNECTING || size != 5 || data[0] != SYS_ASSIGN_ID) {
            warn("ENet: dropped an unexpected system message");
            return;
        }
        int64_t id = static_cast<int64_t>(data[1]) | static_cast<int64_t>(data[2]) << 8 |
                     static_cast<int64_t>(data[3]) << 16 | static_cast<int64_t>(data[4]) << 24;
        if (id < 2) {
            warn("ENet: the host assigned an invalid peer id");
            return;
        }
        _unique_id = id;
        _status = CONNECTION_CONNECTED;
        // Queued ahead of the early packets, so the game hears of the connection before any data
        // from it; the packets keep their arrival order.
        _queue_peer(Event::PEER_CONNECTED, TARGET_PEER_SERVER);
        for (Event& e : _early) _queue(std::move(e));
        _early.clear();
        return;
    }
    // The sender is taken from the connection and not from the packet's content, so a client
    // cannot choose the id it appears under.
    int64_t from = _server ? id_of(peer) : TARGET_PEER_SERVER;
    if (from == 0) return;
    _deliver(from, enet_channel, data, size, flags);
}

void ENetMultiplayerPeer::_deliver(int64_t from, int enet_channel, const uint8_t* data, size_t size,
                                   uint32_t flags) {
    Event e;
    e.kind = Event::PACKET;
    e.peer = from;
    if (enet_channel == DEFAULT_RELIABLE_CHANNEL || enet_channel == DEFAULT_UNRELIABLE_CHANNEL) {
        e.channel = 0;
    } else {
        // Reverses enet_channel_for: ENet channel 4 becomes 4 - 3 + 1 = 2, which is dropped if the
        // session opened only channel 1.
        e.channel = enet_channel - FIRST_USER_CHANNEL + 1;
        if (e.channel < 1 || e.channel > _channel_count) return;  // a channel this session never opened
    }
    if (flags & ENET_PACKET_FLAG_RELIABLE)
        e.mode = TRANSFER_MODE_RELIABLE;
    else if (flags & ENET_PACKET_FLAG_UNSEQUENCED)
        e.mode = TRANSFER_MODE_UNRELIABLE;
    else
        e.mode = TRANSFER_MODE_UNRELIABLE_ORDERED;
    // A copy is needed because poll() destroys the ENet packet straight after this call.
    e.data.assign(data, data + size);
    if (!_server && _status == CONNECTION_CONNECTING) {
        if (_early.size() < EARLY_LIMIT) _early.push_back(std::move(e));
        return;
    }
    _queue(std::move(e));
}

// enet_packet_create copies the bytes, so the caller may reuse its buffer on return.
Error ENetMultiplayerPeer::_send(ENetPeer* peer, int enet_channel, const uint8_t* data, size_t size,
                                 uint32_t flags) {
    ENetPacket* packet = enet_packet_create(data, size, flags);
    if (!packet) return ERR_OUT_OF_MEMORY;
    if (enet_peer_send(peer, static_cast<enet_uint8>(enet_channel), packet) != 0) {
        // ENet takes over the packet only when the send succeeds; after a failure it is still ours
        // to free.
        enet_packet_destroy(packet);
        return ERR_CONNECTION_ERROR;
    }
    return OK;
}

Error ENetMultiplayerPeer::put_packet(int64_t target, const uint8_t* data, size_t size, int channel,
                                      TransferMode mode) {
    // A client cannot send until its id has arrived, even if ENet itself is already connected.
    if (!_host || _status != CONNECTION_CONNECTED) return ERR_UNCONFIGURED;
    if (channel < 0 || channel > _channel_count) return ERR_INVALID_PARAMETER;
    // The same limit that _open sets for incoming packets, so an oversize message fails here and
    // not at the receiver.
    if (size > MAX_PACKET_BYTES) return ERR_INVALID_PARAMETER;
    const int enet_channel = enet_channel_for(channel, mode);
    const uint32_t flags = flags_for(mode);
    if (!_server) {
        // For a client a broadcast reaches the host alone.
        if (target != TARGET_PEER_SERVER && target != TARGET_PEER_BROADCAST) return ERR_INVALID_PARAMETER;
        return _send(_server_peer, enet_channel, data, size, flags);
    }
    if (target > TARGET_PEER_SERVER) {
        ENetPeer* p = _find(target);
        return p ? _send(p, enet_channel, data, size, flags) : ERR_DOES_NOT_EXIST;
    }
    if (target == TARGET_PEER_SERVER) return ERR_INVALID_PARAMETER;  // the host does not send to itself
    // A negative target means everyone but that id: with clients 2, 3 and 4, a target of -3 sends
    // to 2 and 4. Zero matches no id and excludes nobody.
    const int64_t excluded = -target;
    Error result = OK;
    for (auto& [id, p] : _peers) {
        if (id == excluded) continue;
        Error e = _send(p, enet_channel, data, size, flags);
        // One failed send does not stop the rest; the caller gets the last error.
        if (e != OK) result = e;
    }
    return result;
}

void ENetMultiplayerPeer::disconnect_peer(int64_t peer, bool now) {
    ENetPeer* p = _find(peer);
    if (!p) return;
    if (!now) {
        // ENet first delivers what is queued for the peer. The id stays valid until the disconnect
        // event comes through poll(), where _handle_disconnect does the bookkeeping.
        enet_peer_disconnect_later(p, 0);
        return;
    }
    // ENet raises no local event for an immediate disconnect, so the lines below do what
    // _handle_disconnect would have done.
    enet_peer_disconnect_now(p, 0);
    if (_server) {
        p->data = nullptr;
        _peers.erase(peer);
        _queue_peer(Event::PEER_DISCONNECTED, peer);
    } else {
        _server_peer = nullptr;
        bool was_connected = _status == CONNECTION_CONNECTED;
        _status = CONNECTION_DISCONNECTED;
        _queue_peer(was_connected ? Event::PEER_DISCONNECTED : Event::CONNECTION_FAILED, TARGET_PEER_SERVER);
    }
}

// Queues no disconnect events and drops those not yet read. A second call finds no host and merely
// resets the same fields, so the destructor can call it in any state.
void ENetMultiplayerPeer::close() {
    if (_host) {
        for (auto& [id, p] : _peers) enet_peer_disconnect_now(p, 0);
        // The immediate form sends its notice right away; a deferred one would be lost with the
        // host.
        if (_server_peer) enet_peer_disconnect_now(_server_peer, 0);
        // This frees the peers as well, so _server_peer and the pointers in _peers are dead from
        // here and are cleared below.
        enet_host_destroy(_host);
    }
    _host = nullptr;
    _server_peer = nullptr;
    _peers.clear();
    _early.clear();
    _clear_events();
    _status = CONNECTION_DISCONNECTED;
    _unique_id = 0;
    _bound_port = 0;
}
