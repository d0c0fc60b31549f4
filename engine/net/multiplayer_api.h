#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/net/multiplayer_peer.h"

// Remote calls by name over a co-op transport. Each call is registered once with who may send it, how
// and on which channel it travels, and whether it also runs on the calling peer; a handler learns the
// sender from `get_remote_sender_id`. Whatever a peer sends that breaks the rules (bytes that do not
// decode, an unknown call, a host-only call from a client, the wrong number of arguments) is dropped
// with a warning and never reaches a handler. `poll` runs every frame, also while the game is paused.
class MultiplayerAPI {
public:
    enum SenderRule : uint8_t {
        SENDER_HOST_ONLY,  // refused unless it comes from the host
        SENDER_ANY_PEER,   // accepted from everyone; the handler decides whether to act
    };
    struct RemoteCall {
        SenderRule sender = SENDER_HOST_ONLY;
        MultiplayerPeer::TransferMode transfer = MultiplayerPeer::TRANSFER_MODE_RELIABLE;
        int channel = 0;
        bool call_local = false;  // a call to everyone (or to this peer) also runs here
        int min_args = 0;
        int max_args = 0;
    };
    using Handler = std::function<void(const Array& args)>;

    MultiplayerAPI();
    ~MultiplayerAPI();
    MultiplayerAPI(const MultiplayerAPI&) = delete;
    MultiplayerAPI& operator=(const MultiplayerAPI&) = delete;

    // Installs a transport; nullptr installs the offline peer of solo play. The old one is closed.
    void set_multiplayer_peer(std::shared_ptr<MultiplayerPeer> peer);
    MultiplayerPeer* get_multiplayer_peer() const { return _peer.get(); }
    // Hands the transport over without closing it, and installs the offline peer in its place.
    std::shared_ptr<MultiplayerPeer> release_multiplayer_peer();

    // Takes what the transport heard and runs the calls that arrived, in order.
    void poll();

    int64_t get_unique_id() const { return _peer->get_unique_id(); }
    bool is_server() const { return _peer->is_server(); }
    // The peers this one can call: on the host every connected client, on a client the host.
    const std::vector<int64_t>& get_peers() const { return _peers; }
    bool has_peer(int64_t id) const;
    // The peer whose call is running now (this peer's own id for a local run), 0 outside a handler.
    int64_t get_remote_sender_id() const { return _sender; }

    // A handler registered with an owner is dropped with it.
    [[nodiscard]] Error register_call(const StringName& name, const RemoteCall& config, Handler handler,
                                      const Object* owner = nullptr);
    void unregister_call(const StringName& name);
    bool has_call(const StringName& name) const;

    // Calls `name` on every peer (and here, when it runs locally).
    [[nodiscard]] Error rpc(const StringName& name, const Array& args = Array());
    // Calls `name` on one peer; this peer's own id runs it here when it runs locally.
    [[nodiscard]] Error rpc_id(int64_t peer, const StringName& name, const Array& args = Array());

    Signal<int64_t> peer_connected;
    Signal<int64_t> peer_disconnected;
    Signal<> connected_to_server;  // a client learned its id from the host
    Signal<> connection_failed;
    Signal<> server_disconnected;

private:
    struct Entry {
        RemoteCall config;
        Handler handler;
        ObjectID owner = 0;
        bool has_owner = false;
    };

    const Entry* _live(const String& name);
    [[nodiscard]] Error _send(int64_t target, const StringName& name, const Array& args, bool* run_here);
    void _run(const Entry& entry, int64_t sender, const Array& args);
    void _receive(int64_t sender, const PackedByteArray& data);

    std::shared_ptr<MultiplayerPeer> _peer;
    std::unordered_map<String, Entry> _calls;
    std::vector<int64_t> _peers;
    int64_t _sender = 0;
};
