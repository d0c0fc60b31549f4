#pragma once

#include <memory>

#include "engine/net/in_process_multiplayer_peer.h"
#include "engine/net/in_process_network.h"
#include "game/network/session.h"

// The session's transport inside one test process: a host opens the lobby under `lobby` on the shared
// network, a guest connects to the address it is given, with the session's limit and channels.
inline Session::TransportFactory in_process_transport(std::shared_ptr<InProcessNetwork> net,
                                                      const char* lobby = "lobby") {
    return [net, lobby](bool server, const String& address, int /*port*/, std::shared_ptr<MultiplayerPeer>& out) {
        auto peer = std::make_shared<InProcessMultiplayerPeer>();
        Error error = server ? peer->create_server(net, lobby, Session::LIMIT - 1, Session::CHANNELS)
                             : peer->create_client(net, address, Session::CHANNELS);
        if (error == OK) out = peer;
        return error;
    };
}
