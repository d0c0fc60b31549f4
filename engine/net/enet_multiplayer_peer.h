#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/net/multiplayer_peer.h"

struct _ENetHost;
struct _ENetPeer;

// The co-op transport over ENet's reliable UDP: channels, range-coder compression, bandwidth limits,
// per-peer throttle and time-outs. The host hands every client an id of its own (2, 3, ... never reused
// while the server lives) in a system message; a client counts as connected only once it has its id.
// Clients only ever talk to the host: nothing is relayed between them.
class ENetMultiplayerPeer : public MultiplayerPeer {
public:
    // The online relay carries no datagram above 1392 bytes, so no datagram of ours may be larger.
    static constexpr uint32_t MTU = 1392;
    // ENet would otherwise let a peer make us buffer 32 MiB; the largest message the game sends (a
    // client's first full world state) stays far below these.
    static constexpr size_t MAX_PACKET_BYTES = 1u << 20;
    static constexpr size_t MAX_WAITING_BYTES = 2u << 20;
    // The full scale of ENet's unreliable-packet throttle: an acceleration of this much opens it at once.
    static constexpr uint32_t THROTTLE_SCALE = 32;
    // Channels a session may ask for besides channel 0.
    static constexpr int MAX_CHANNELS = 32;

    ENetMultiplayerPeer();
    ~ENetMultiplayerPeer() override;
    ENetMultiplayerPeer(const ENetMultiplayerPeer&) = delete;
    ENetMultiplayerPeer& operator=(const ENetMultiplayerPeer&) = delete;

    // Hosts on `port` (0 lets the system choose; read it back with `get_bound_port`) at `bind_address`
    // ("*" for every interface, or a dotted IPv4 address such as "127.0.0.1"), admitting `max_clients`
    // clients and channels 0 to `channel_count`.
    [[nodiscard]] Error create_server(int port, const String& bind_address = "*", int max_clients = 32,
                                      int channel_count = 0);
    // Connects to a host; `address` is a dotted IPv4 address or a host name.
    [[nodiscard]] Error create_client(const String& address, int port, int channel_count = 0);

    int get_bound_port() const { return _bound_port; }
    // Range-coder compression of every datagram; both ends must agree on it.
    void set_compression_enabled(bool enabled);
    // Bytes per second in and out, 0 for no limit.
    void set_bandwidth_limit(uint32_t incoming, uint32_t outgoing);
    // The unreliable-packet throttle of one connected peer (ENet's interval, acceleration, deceleration).
    void set_peer_throttle(int64_t peer, uint32_t interval_ms, uint32_t acceleration, uint32_t deceleration);
    // When a silent peer counts as gone: ENet's retry limit (0 keeps its default) and the least and most
    // milliseconds.
    void set_peer_timeout(int64_t peer, uint32_t limit, uint32_t minimum_ms, uint32_t maximum_ms);
    // The mean round trip to a peer as ENet measures it, 0 when unknown.
    uint32_t get_peer_round_trip_ms(int64_t peer) const;
    // Sends what is queued now instead of at the next poll.
    void flush();
    // The bytes this end has taken off the wire (after compression, with ENet's own headers) since it
    // opened, 0 when closed.
    uint64_t get_received_bytes() const;

    void poll() override;
    [[nodiscard]] Error put_packet(int64_t target, const uint8_t* data, size_t size, int channel,
                                   TransferMode mode) override;
    void disconnect_peer(int64_t peer, bool now = false) override;
    void close() override;
    int64_t get_unique_id() const override { return _unique_id; }
    ConnectionStatus get_connection_status() const override { return _status; }
    int get_channel_count() const override { return _channel_count + 1; }

private:
    [[nodiscard]] Error _open(bool server, const String& address, int port, int max_clients,
                              int channel_count);
    void _handle_connect(_ENetPeer* peer);
    void _handle_disconnect(_ENetPeer* peer);
    void _handle_receive(_ENetPeer* peer, int enet_channel, const uint8_t* data, size_t size, uint32_t flags);
    void _deliver(int64_t from, int enet_channel, const uint8_t* data, size_t size, uint32_t flags);
    _ENetPeer* _find(int64_t peer) const;
    [[nodiscard]] Error _send(_ENetPeer* peer, int enet_channel, const uint8_t* data, size_t size,
                              uint32_t flags);

    _ENetHost* _host = nullptr;
    bool _server = false;
    int _channel_count = 0;
    int _bound_port = 0;
    int64_t _unique_id = 0;
    int64_t _next_id = 2;
    ConnectionStatus _status = CONNECTION_DISCONNECTED;
    _ENetPeer* _server_peer = nullptr;               // on a client
    std::unordered_map<int64_t, _ENetPeer*> _peers;  // on the host: client id to its connection
    // A client keeps what the host sent before its id arrived (channels are independent) until then.
    std::vector<Event> _early;
};
