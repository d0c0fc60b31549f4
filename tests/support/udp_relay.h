#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/net/in_process_network.h"

// A bad link between processes on the loopback address: every datagram a client sends to the relay's
// port goes on to the server's port, and every answer comes back, each one delayed, lost or doubled as
// the in-process network's conditions say (that network carries them; only the sockets are the relay's).
// Each client address is a flow of its own with its own socket toward the server, as a router maps it.
// A cut kills the flows that exist: what they send later is dropped both ways, while a new flow (a
// client that connects again from a new port) passes. It pumps on a thread of its own.
class UdpRelay {
public:
    // Binds the relay's port on the loopback address; `server_port` is where the datagrams go on to.
    UdpRelay(int server_port, const InProcessNetwork::Conditions& conditions, uint32_t seed = 1);
    ~UdpRelay();
    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

    // The port clients send to; 0 when it could not be bound.
    int port() const { return _port; }
    void start();
    void stop();
    // Every flow open now dies.
    void cut();
    // UDP payload bytes handed to clients since the relay began, and datagrams.
    uint64_t downstream_bytes() const { return _down_bytes; }
    uint64_t downstream_datagrams() const { return _down_datagrams; }
    // The flows made so far.
    int flows() const;

private:
    struct Flow {
        uint32_t address = 0;  // the client's, in network order
        uint16_t port = 0;     // the client's, in network order
        int socket = -1;       // toward the server
        int client_end = 0;    // the network's endpoints
        int server_end = 0;
        bool dead = false;
    };
    void _pump();
    Flow* _flow_of(uint32_t address, uint16_t port);
    void _deliver();

    int _socket = -1;
    int _port = 0;
    int _server_port = 0;
    InProcessNetwork _network;
    std::map<std::pair<uint32_t, uint16_t>, Flow> _flows;
    mutable std::mutex _lock;
    std::thread _pumper;
    std::atomic<bool> _running{false};
    std::atomic<uint64_t> _down_bytes{0};
    std::atomic<uint64_t> _down_datagrams{0};
};
