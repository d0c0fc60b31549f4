#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/net/packet_peer_udp.h"

// A stand-in for the network between two loopback peers: it forwards datagrams between one client and a
// server port, and can hold, reverse or drop them, and notes the largest datagram seen each way.
class UdpProxy {
public:
    explicit UdpProxy(int server_port) {
        EXPECT_EQ(_front.bind(0, "127.0.0.1"), OK);
        EXPECT_EQ(_back.connect_to_host("127.0.0.1", server_port), OK);
    }

    int port() const { return _front.get_local_port(); }

    // Forwards (or holds, or drops) everything waiting on both sides.
    void pump() {
        std::vector<PacketPeerUDP::Datagram> in;
        _front.receive(in, 512);
        for (auto& d : in) {
            if (!_client_known) {
                EXPECT_EQ(_front.set_dest_address(d.address, d.port), OK);
                _client_known = true;
            }
            largest_to_server = std::max(largest_to_server, d.data.size());
            ++datagrams_to_server;
            if (drop_all) continue;
            if (hold) {
                _held.push_back(std::move(d.data));
                continue;
            }
            // Lost like a datagram on a real network, which is what the proxy stands for
            (void)_back.put_packet(d.data);
        }
        in.clear();
        _back.receive(in, 512);
        for (auto& d : in) {
            largest_to_client = std::max(largest_to_client, d.data.size());
            if (drop_all || !_client_known) continue;
            // Lost like a datagram on a real network, which is what the proxy stands for
            (void)_front.put_packet(d.data);
        }
    }

    // Sends the held datagrams to the server, newest first.
    void release_reversed() {
        hold = false;
        // Lost like a datagram on a real network, which is what the proxy stands for
        for (auto it = _held.rbegin(); it != _held.rend(); ++it) (void)_back.put_packet(*it);
        _held.clear();
    }
    size_t held_count() const { return _held.size(); }

    bool hold = false;
    bool drop_all = false;
    size_t largest_to_server = 0;
    size_t largest_to_client = 0;
    size_t datagrams_to_server = 0;

private:
    PacketPeerUDP _front;  // what the client talks to
    PacketPeerUDP _back;   // connected to the server
    bool _client_known = false;
    std::vector<PackedByteArray> _held;
};
