#pragma once

#include "engine/net/multiplayer_peer.h"

// The transport of solo play: there is no network and no other peer, and this peer is the host, so every
// rule that only the host may run runs here. Nothing ever arrives; a packet for another peer has nobody
// to go to and is refused.
class OfflineMultiplayerPeer : public MultiplayerPeer {
public:
    void poll() override {}
    [[nodiscard]] Error put_packet(int64_t target, const uint8_t* data, size_t size, int channel,
                                   TransferMode mode) override;
    void disconnect_peer(int64_t, bool) override {}
    void close() override {}
    int64_t get_unique_id() const override { return TARGET_PEER_SERVER; }
    ConnectionStatus get_connection_status() const override { return CONNECTION_CONNECTED; }
    int get_channel_count() const override { return 1; }
};
