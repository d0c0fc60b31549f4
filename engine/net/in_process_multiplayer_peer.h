#pragma once

#include <map>
#include <memory>
#include <unordered_map>

#include "engine/net/in_process_network.h"
#include "engine/net/multiplayer_peer.h"

// A co-op transport inside one process, for tests: it behaves like the ENet peer (host-assigned ids,
// reliable packets once and in order per channel, unreliable ordered ones never older than the newest
// seen) over an InProcessNetwork whose link conditions the test controls.
class InProcessMultiplayerPeer : public MultiplayerPeer {
public:
    InProcessMultiplayerPeer() = default;
    ~InProcessMultiplayerPeer() override;
    InProcessMultiplayerPeer(const InProcessMultiplayerPeer&) = delete;
    InProcessMultiplayerPeer& operator=(const InProcessMultiplayerPeer&) = delete;

    // Hosts under the endpoint name `name`.
    [[nodiscard]] Error create_server(std::shared_ptr<InProcessNetwork> network, const String& name,
                                      int max_clients = 32, int channel_count = 0);
    // Connects to the host that took the endpoint name `server_name`.
    [[nodiscard]] Error create_client(std::shared_ptr<InProcessNetwork> network, const String& server_name,
                                      int channel_count = 0);

    void poll() override;
    [[nodiscard]] Error put_packet(int64_t target, const uint8_t* data, size_t size, int channel,
                                   TransferMode mode) override;
    void disconnect_peer(int64_t peer, bool now = false) override;
    void close() override;
    int64_t get_unique_id() const override { return _unique_id; }
    ConnectionStatus get_connection_status() const override { return _status; }
    int get_channel_count() const override { return _channel_count + 1; }

private:
    struct Pending {
        InProcessNetwork::Wire wire;
        uint64_t sent_at = 0;
    };
    struct Stream {
        uint64_t next_reliable = 0;                        // next sequence to send
        std::map<uint64_t, Pending> unacknowledged;        // sent, waiting for the acknowledgement
        uint64_t expected = 0;                             // next sequence to deliver
        std::map<uint64_t, InProcessNetwork::Wire> early;  // arrived ahead of `expected`
        uint64_t next_ordered = 1;
        uint64_t newest_ordered = 0;
    };
    struct Link {
        int64_t id = 0;  // the peer's id; 0 on the host until its hello arrived
        int endpoint = 0;
        bool leaving = false;
        std::unordered_map<int, Stream> streams;  // by channel; SYSTEM for the handshake
    };

    [[nodiscard]] Error _open(std::shared_ptr<InProcessNetwork> network, const String& name,
                              int channel_count);
    void _send(Link& link, int channel, TransferMode mode, PackedByteArray data);
    void _receive(int from, InProcessNetwork::Wire&& wire);
    void _deliver(Link& link, InProcessNetwork::Wire&& wire);
    void _system(Link& link, const PackedByteArray& data);
    void _end(int endpoint, bool tell_remote);
    Link* _by_id(int64_t id);

    std::shared_ptr<InProcessNetwork> _net;
    int _endpoint = 0;
    bool _server = false;
    int _max_clients = 0;
    int _channel_count = 0;
    int64_t _unique_id = 0;
    int64_t _next_id = 2;
    ConnectionStatus _status = CONNECTION_DISCONNECTED;
    std::map<int, Link> _links;  // by the remote endpoint
};
