/*
 * Drives a host's transport through its last moments: carry() asks each told guest to disconnect,
 * poll() strikes off those whose disconnect event arrives, and end() closes it once the list is
 * empty or the deadline passes.
 */
#include "game/network/farewell.h"

#include <algorithm>

#include "engine/net/multiplayer_peer.h"

Farewell::~Farewell() {
    end();
}

void Farewell::carry(std::shared_ptr<MultiplayerPeer> transport, const std::vector<int64_t>& told,
                     uint64_t now) {
    end();
    if (!transport || told.empty()) {
        if (transport) transport->close();
        return;
    }
    _transport = std::move(transport);
    _waiting = told;
    // With now at 10000 the deadline is 13000, and the first poll at or past it closes the
    // transport whoever is still waiting.
    _until = now + LIMIT_MS;
    // Each guest goes once everything already sent to it, the farewell last, has been acknowledged.
    for (int64_t peer : told) _transport->disconnect_peer(peer, false);
}

void Farewell::poll(uint64_t now) {
    if (!_transport) return;
    _transport->poll();
    MultiplayerPeer::Event event;
    while (_transport && _transport->take_event(event)) {
        if (event.kind == MultiplayerPeer::Event::PEER_DISCONNECTED)
            _waiting.erase(std::remove(_waiting.begin(), _waiting.end(), event.peer), _waiting.end());
    }
    if (_waiting.empty() || now >= _until) end();
}

void Farewell::end() {
    if (!_transport) return;
    _transport->close();
    _transport.reset();
    _waiting.clear();
}
