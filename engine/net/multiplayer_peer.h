#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// A transport that connects this process to the other peers of a co-op session: the host has id 1, every
// client gets an id of its own from the host. Everything a transport notices (a peer came or went, a
// packet arrived) is queued in arrival order by `poll` and taken with `take_event`, so a peer's
// departure is never seen before the packets it sent.
class MultiplayerPeer {
public:
    enum TransferMode : uint8_t {
        TRANSFER_MODE_UNRELIABLE,          // may be lost, duplicated or come out of order
        TRANSFER_MODE_UNRELIABLE_ORDERED,  // may be lost; one older than the newest seen is dropped
        TRANSFER_MODE_RELIABLE,            // arrives once, in order within its channel
    };
    enum ConnectionStatus : uint8_t {
        CONNECTION_DISCONNECTED,
        CONNECTION_CONNECTING,  // a client that has not yet learned its id
        CONNECTION_CONNECTED,
    };

    // Targets of `put_packet`: every connected peer, the host, or (negated) every peer but one.
    static constexpr int64_t TARGET_PEER_BROADCAST = 0;
    static constexpr int64_t TARGET_PEER_SERVER = 1;

    struct Event {
        enum Kind : uint8_t {
            PEER_CONNECTED,     // on the host a client; on a client the host, once this client knows its id
            PEER_DISCONNECTED,  // a peer left, timed out or was dropped
            CONNECTION_FAILED,  // a client never reached the host
            PACKET,
        };
        Kind kind = PACKET;
        int64_t peer = 0;
        int channel = 0;
        TransferMode mode = TRANSFER_MODE_RELIABLE;
        PackedByteArray data;
    };

    virtual ~MultiplayerPeer() = default;

    // Reads the network and queues what happened; never blocks.
    virtual void poll() = 0;
    // Sends `data` to `target` (a peer id, or one of the targets above) on a channel.
    [[nodiscard]] virtual Error put_packet(int64_t target, const uint8_t* data, size_t size, int channel,
                                           TransferMode mode) = 0;
    // Ends a client's connection: at once (its departure is queued right away), or after what is already
    // queued for it has gone out.
    virtual void disconnect_peer(int64_t peer, bool now = false) = 0;
    // Closes every connection at once, without events.
    virtual void close() = 0;

    virtual int64_t get_unique_id() const = 0;
    virtual ConnectionStatus get_connection_status() const = 0;
    // Channels 0 .. count - 1 can be used.
    virtual int get_channel_count() const = 0;
    bool is_server() const { return get_unique_id() == TARGET_PEER_SERVER; }

    bool has_event() const { return !_events.empty(); }
    // Takes the oldest queued event; false when none is queued.
    bool take_event(Event& out);

protected:
    void _queue(Event&& event) { _events.push_back(std::move(event)); }
    void _queue_peer(Event::Kind kind, int64_t peer);
    void _clear_events() { _events.clear(); }

private:
    std::deque<Event> _events;
};
