/*
 * Turns calls by name into packets and packets back into handler calls, over a transport that can
 * be exchanged. rpc_id checks a call against its registered limits, encodes it and hands it to
 * _peer, running it here too if the call says so. poll drains the transport's events, keeps _peers
 * in step, emits the signals and passes packets to _receive, which checks name, sender and
 * argument count before _run. An offline peer stands in when no transport is set, so _peer is not
 * null.
 */
#include "engine/net/multiplayer_api.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/offline_multiplayer_peer.h"
#include "engine/net/remote_call_packet.h"

namespace {

// A hostile peer could send a fault every frame: each kind of fault is told once per peer.
void warn(const char* kind, int64_t peer, const std::string& text) {
    Log::warning_once(fmt::format("remote_call.{}.{}", kind, peer), text);
}

// A name from a peer is shown only when it is a plain call name, so that a log line cannot be forged.
std::string shown(const String& name) {
    return RemoteCallPacket::is_valid_name(name) ? name : "(unreadable)";
}

}  // namespace

MultiplayerAPI::MultiplayerAPI() : _peer(std::make_shared<OfflineMultiplayerPeer>()) {}

MultiplayerAPI::~MultiplayerAPI() = default;

void MultiplayerAPI::set_multiplayer_peer(std::shared_ptr<MultiplayerPeer> peer) {
    // Setting the same transport again must not close it.
    if (_peer && _peer != peer) _peer->close();
    _peer = peer ? std::move(peer) : std::make_shared<OfflineMultiplayerPeer>();
    _peers.clear();
}

std::shared_ptr<MultiplayerPeer> MultiplayerAPI::release_multiplayer_peer() {
    // Unlike set_multiplayer_peer, does not close the transport, so its connections outlive the
    // handover.
    std::shared_ptr<MultiplayerPeer> released = std::move(_peer);
    _peer = std::make_shared<OfflineMultiplayerPeer>();
    _peers.clear();
    return released;
}

bool MultiplayerAPI::has_peer(int64_t id) const {
    return std::find(_peers.begin(), _peers.end(), id) != _peers.end();
}

Error MultiplayerAPI::register_call(const StringName& name, const RemoteCall& config, Handler handler,
                                    const Object* owner) {
    if (!RemoteCallPacket::is_valid_name(name.str()) || !handler) return ERR_INVALID_PARAMETER;
    if (config.channel < 0 || config.min_args < 0 || config.max_args < config.min_args)
        return ERR_INVALID_PARAMETER;
    Entry e;
    e.config = config;
    e.handler = std::move(handler);
    e.has_owner = owner != nullptr;
    // Kept as an id, not a pointer, so _live can tell that the owner is gone. A call without an
    // owner stays until it is unregistered or replaced.
    e.owner = owner ? owner->get_instance_id() : 0;
    _calls[name.str()] = std::move(e);
    return OK;
}

void MultiplayerAPI::unregister_call(const StringName& name) {
    _calls.erase(name.str());
}

bool MultiplayerAPI::has_call(const StringName& name) const {
    return _calls.count(name.str()) > 0;
}

const MultiplayerAPI::Entry* MultiplayerAPI::_live(const String& name) {
    auto it = _calls.find(name);
    if (it == _calls.end()) return nullptr;
    if (it->second.has_owner && !ObjectDB::get(it->second.owner)) {
        _calls.erase(it);
        return nullptr;
    }
    // Points into _calls: a handler that unregisters or replaces its call would invalidate or
    // overwrite the entry, which is why _run is given a copy.
    return &it->second;
}

Error MultiplayerAPI::rpc(const StringName& name, const Array& args) {
    return rpc_id(MultiplayerPeer::TARGET_PEER_BROADCAST, name, args);
}

Error MultiplayerAPI::rpc_id(int64_t peer, const StringName& name, const Array& args) {
    const Entry* entry = _live(name.str());
    if (!entry) return ERR_METHOD_NOT_FOUND;
    const RemoteCall& c = entry->config;
    if (args.size() < c.min_args || args.size() > c.max_args) return ERR_INVALID_PARAMETER;
    const int64_t self = get_unique_id();
    // A broadcast of a call_local call is both sent and run here; one addressed to self is run
    // here without being encoded.
    const bool here = c.call_local && (peer == MultiplayerPeer::TARGET_PEER_BROADCAST || peer == self);
    if (peer == self && !c.call_local) return ERR_INVALID_PARAMETER;
    Error result = OK;
    if (peer != self) {
        PackedByteArray bytes;
        result = RemoteCallPacket::encode(name, args, bytes);
        // Checked per send, since the transport, and with it the channel count, can change after
        // registration.
        if (result == OK && c.channel >= _peer->get_channel_count()) result = ERR_INVALID_PARAMETER;
        // A broadcast with nobody to hear it is no fault; the offline peer answers so too.
        if (result == OK && !(peer == MultiplayerPeer::TARGET_PEER_BROADCAST && _peers.empty()))
            result = _peer->put_packet(peer, bytes.data(), bytes.size(), c.channel, c.transfer);
        // A failed send does not stop the local run; its error is returned after the handler.
        if (result != OK && !here) return result;
    }
    if (here) {
        // Copied: the handler may unregister its own call.
        Entry copy = *entry;
        _run(copy, self, args);
    }
    return result;
}

void MultiplayerAPI::_run(const Entry& entry, int64_t sender, const Array& args) {
    const int64_t outer = _sender;
    _sender = sender;
    entry.handler(args);
    // Restored rather than cleared: a handler serving peer 3 may make a local call of its own, and
    // afterwards the sender must read 3 again.
    _sender = outer;
}

void MultiplayerAPI::poll() {
    std::shared_ptr<MultiplayerPeer> peer = _peer;  // a handler may install another transport
    peer->poll();
    MultiplayerPeer::Event e;
    // Tested before each event, so that once a handler has swapped the transport, the old one's
    // remaining events cannot alter the new one's _peers.
    while (peer == _peer && peer->take_event(e)) {
        switch (e.kind) {
            case MultiplayerPeer::Event::PEER_CONNECTED:
                if (!has_peer(e.peer)) _peers.push_back(e.peer);
                if (peer->is_server())
                    peer_connected.emit(e.peer);
                else
                    connected_to_server.emit();
                break;
            case MultiplayerPeer::Event::PEER_DISCONNECTED:
                std::erase(_peers, e.peer);
                if (peer->get_unique_id() == MultiplayerPeer::TARGET_PEER_SERVER)
                    peer_disconnected.emit(e.peer);
                else
                    server_disconnected.emit();
                break;
            case MultiplayerPeer::Event::CONNECTION_FAILED:
                _peers.clear();
                connection_failed.emit();
                break;
            case MultiplayerPeer::Event::PACKET:
                _receive(e.peer, e.data);
                break;
        }
    }
}

void MultiplayerAPI::_receive(int64_t sender, const PackedByteArray& data) {
    String name;
    Array args;
    if (RemoteCallPacket::decode(data.data(), data.size(), name, args) != OK) {
        warn("malformed", sender,
             fmt::format("Dropped a malformed remote call of {} bytes from peer {}.", data.size(), sender));
        return;
    }
    const Entry* entry = _live(name);
    if (!entry) {
        warn("unknown", sender,
             fmt::format("Dropped an unknown remote call \"{}\" from peer {}.", shown(name), sender));
        return;
    }
    const RemoteCall& c = entry->config;
    // The sender is the id the transport gave with the event, not something read from the packet.
    if (c.sender == SENDER_HOST_ONLY && sender != MultiplayerPeer::TARGET_PEER_SERVER) {
        // The name can be logged as it stands: it matched a registered call, and register_call
        // accepts valid names only.
        warn("refused", sender, fmt::format("Refused the host's call \"{}\" from peer {}.", name, sender));
        return;
    }
    // Checks the count only; the handler gets the values with whatever types they arrived in.
    if (args.size() < c.min_args || args.size() > c.max_args) {
        warn("arguments", sender,
             fmt::format("Dropped the remote call \"{}\" from peer {}: {} arguments.", name, sender,
                         args.size()));
        return;
    }
    Entry copy = *entry;
    _run(copy, sender, args);
}
