#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// A non-blocking UDP socket on IPv4: bound to a local address and port, or connected to one remote
// address and port (then it only exchanges datagrams with that address). Host names are resolved
// beforehand through IP, so nothing here waits on the network.
class PacketPeerUDP {
public:
    struct Datagram {
        PackedByteArray data;
        String address;  // dotted IPv4 of the sender
        int port = 0;
    };

    // The largest payload an IPv4 UDP datagram can carry.
    static constexpr size_t MAX_DATAGRAM = 65507;

    PacketPeerUDP() = default;
    ~PacketPeerUDP();
    PacketPeerUDP(const PacketPeerUDP&) = delete;
    PacketPeerUDP& operator=(const PacketPeerUDP&) = delete;

    // Binds to `port` (0 lets the system choose) on `address` ("*" for every interface).
    [[nodiscard]] Error bind(int port, const String& address = "*");
    // Connects to a dotted IPv4 address; binds to a free local port first when not bound yet.
    [[nodiscard]] Error connect_to_host(const String& address, int port);
    // Where `put_packet` sends on a socket that is not connected.
    [[nodiscard]] Error set_dest_address(const String& address, int port);
    // Sends one datagram; ERR_BUSY when the socket's buffer is full right now.
    [[nodiscard]] Error put_packet(const uint8_t* data, size_t size);
    [[nodiscard]] Error put_packet(const PackedByteArray& data) {
        return put_packet(data.data(), data.size());
    }

    // Appends up to `max_count` waiting datagrams to `out` and answers how many. A datagram longer than
    // `max_size` bytes is dropped whole and counted in `get_oversize_count`.
    int receive(std::vector<Datagram>& out, int max_count, size_t max_size = MAX_DATAGRAM);

    void close();
    bool is_bound() const { return _fd >= 0; }
    bool is_connected() const { return _connected; }
    int get_local_port() const { return _local_port; }
    uint64_t get_oversize_count() const { return _oversize; }

private:
    [[nodiscard]] Error _open();

    int _fd = -1;
    bool _connected = false;
    int _local_port = 0;
    bool _has_dest = false;
    uint32_t _dest_host = 0;  // network byte order
    uint16_t _dest_port = 0;  // network byte order
    uint64_t _oversize = 0;
    std::vector<uint8_t> _buffer;
};
