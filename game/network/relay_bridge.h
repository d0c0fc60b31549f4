#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/packet_peer_udp.h"
#include "engine/scene/node.h"
#include "game/network/relay_wire.h"

// Carries an online room's session datagrams between the loopback address and the online relay. The
// session runs on loopback as if on a LAN: on the host, every remote guest gets a loopback socket of its
// own towards the session server, so the server sees each guest as a separate peer; on a guest, the session
// client talks to the bridge's `local` socket as if it were the host. The bridge registers with the relay
// by the relay ticket, keeps the registration alive, takes renewed tickets without a break in traffic,
// notices when the relay falls silent and reports a lost or unreachable relay.
//
// The ticket text travels in the clear in every registration, because the relay checks it there; it is
// never written to any log.
class RelayBridge : public Node {
    QCLASS(RelayBridge, Node)
public:
    static constexpr int64_t TICKET_LIFE_MS = 85000;
    static constexpr int64_t REGISTER_TIMEOUT_MS = 10000;
    static constexpr int64_t REGISTER_RETRY_MS = 400;
    static constexpr int64_t PING_MS = 10000;
    static constexpr int64_t STALL_MS = 6000;
    static constexpr size_t MAX_PAYLOAD = 1392;
    static constexpr size_t MAX_GUESTS = 4;
    // At most this many datagrams are taken from one socket in one update, so one busy socket cannot hold
    // the frame for long.
    static constexpr int RECEIVE_BUDGET = 512;

    RelayBridge();
    ~RelayBridge() override;

    // Connects to the ticket's relay, binds `local` on a guest and takes the ticket as `renew` does.
    // `target_port` is the local session server's port on the host. A relay whose address is a name is
    // looked up without holding the frame; a lookup that fails emits `failed`. A ticket that cannot be read
    // or a socket that cannot be opened is returned as the error, and the bridge stays closed.
    [[nodiscard]] Error open(const Dictionary& ticket, int target_port);
    // Takes a relay ticket, the first or a renewed one. Until the relay has acknowledged the first
    // registration it replaces the current ticket; after that it waits as pending, while the current
    // ticket carries the traffic, until the first datagram it opens. A ticket that cannot be read is
    // ignored, and the current one carries on.
    [[nodiscard]] Error renew(const Dictionary& ticket);
    // Closes and drops every route whose member id is not listed.
    void sync_members(const std::vector<String>& ids);
    // Sends what the loopback sockets hold to the relay at once; the host's session calls it after
    // flushing its farewell, so the farewell reaches the relay before the host disconnects.
    void _forward();
    // Stops for good: closes every socket and forgets the tickets. The bridge signals nothing afterwards.
    void close();

    // The relay accepted the first registration; once in the bridge's life.
    Signal<> registered;
    // The relay has been silent for STALL_MS while the session talks through it.
    Signal<> stalled;
    // The relay connection is lost or was never reached; the message is for the player.
    Signal<String> failed;

    // Readable state.
    PacketPeerUDP local;  // a guest's loopback socket, which its session client connects to
    bool hosting = false;
    int host_port = 0;
    int guest_port = 0;
    bool registering = false;
    bool acknowledged = false;
    const Dictionary& bundle() const { return _bundle; }
    bool has_pending() const { return _pending != nullptr; }
    size_t route_count() const { return _routes.size(); }
    bool has_route(const String& member) const { return _routes.count(member) != 0; }

    void _process(double delta) override;
    void _exit_tree() override;

private:
    struct Route {
        PackedByteArray id;
        PacketPeerUDP socket;
    };

    bool _live() const { return !_bundle.empty(); }
    void _fail(const String& message);
    bool _await_relay_address();
    void _register(int64_t now);
    void _receive(int64_t now);
    void _deliver(const PackedByteArray& payload);
    void _send(const PackedByteArray& member, const uint8_t* data, size_t size);
    void _put(const PackedByteArray& datagram);
    void _watch_stall(int64_t now);

    std::unique_ptr<RelayWire> _wire;
    Dictionary _bundle;
    std::unique_ptr<RelayWire> _pending;
    Dictionary _pending_bundle;
    int64_t _pending_deadline = 0;
    int64_t _deadline = 0;
    PackedByteArray _host_id;  // the ticket's `hostId` as bytes, the one member a guest takes data from
    String _host_text;

    PacketPeerUDP _remote;
    int _resolving = -1;  // the lookup of the relay's name under way
    int _relay_port = 0;
    std::map<String, std::unique_ptr<Route>> _routes;  // member id text to its loopback socket
    bool _opened = false;
    bool _closed = false;

    // Times on the monotonic millisecond clock; NEVER until the first time.
    static constexpr int64_t NEVER = INT64_MIN;
    int64_t _register_started = NEVER;
    int64_t _register_sent = NEVER;
    int64_t _ping_sent = NEVER;
    int64_t _heard = NEVER;
    int64_t _stall_reported = NEVER;
    std::vector<PacketPeerUDP::Datagram> _inbox;
};
