/*
 * Wraps one non-blocking IPv4 datagram socket that is created only when needed: binding opens it,
 * and connecting or sending on a closed one binds it to a free port first. Sending also needs a
 * destination, set by connecting or by set_dest_address, while receiving needs just an open
 * socket. Closing resets the socket and its destination, so the object can be bound again, but the
 * oversize count carries on.
 */
#include "engine/net/packet_peer_udp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The result is in network byte order. inet_pton takes dotted addresses only, so a host name fails
// here instead of starting a lookup.
bool parse_ipv4(const String& address, uint32_t& out) {
    if (address == "*" || address.empty()) {
        out = htonl(INADDR_ANY);
        return true;
    }
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
    out = a.s_addr;
    return true;
}

bool valid_port(int port) {
    return port >= 0 && port <= 65535;
}

}  // namespace

PacketPeerUDP::~PacketPeerUDP() {
    close();
}

Error PacketPeerUDP::_open() {
    if (_fd >= 0) return OK;
    _fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return _fd < 0 ? ERR_CANT_CREATE : OK;
}

Error PacketPeerUDP::bind(int port, const String& address) {
    if (_fd >= 0) return ERR_ALREADY_IN_USE;
    uint32_t host = 0;
    if (!valid_port(port) || !parse_ipv4(address, host)) return ERR_INVALID_PARAMETER;
    if (Error e = _open(); e != OK) return e;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = host;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // errno is read before close(), which may overwrite it.
        Error e = errno == EADDRINUSE ? ERR_ALREADY_IN_USE : ERR_CANT_CREATE;
        close();
        return e;
    }
    // With port 0 the system picks the port, so the real one is read back from the socket.
    socklen_t len = sizeof sa;
    if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) _local_port = ntohs(sa.sin_port);
    return OK;
}

Error PacketPeerUDP::connect_to_host(const String& address, int port) {
    uint32_t host = 0;
    // Port 0 and "*" are fine for binding but name no destination.
    if (port < 1 || !valid_port(port) || address == "*" || !parse_ipv4(address, host))
        return ERR_INVALID_PARAMETER;
    if (_fd < 0) {
        if (Error e = bind(0, "*"); e != OK) return e;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = host;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return ERR_CANT_CONNECT;
    _connected = true;
    _has_dest = true;
    _dest_host = host;
    _dest_port = sa.sin_port;
    socklen_t len = sizeof sa;
    if (::getsockname(_fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) _local_port = ntohs(sa.sin_port);
    return OK;
}

Error PacketPeerUDP::set_dest_address(const String& address, int port) {
    uint32_t host = 0;
    if (_connected) return ERR_ALREADY_IN_USE;
    if (port < 1 || !valid_port(port) || address == "*" || !parse_ipv4(address, host))
        return ERR_INVALID_PARAMETER;
    _has_dest = true;
    _dest_host = host;
    _dest_port = htons(static_cast<uint16_t>(port));
    return OK;
}

Error PacketPeerUDP::put_packet(const uint8_t* data, size_t size) {
    if (!_has_dest) return ERR_UNCONFIGURED;
    if (size > MAX_DATAGRAM) return ERR_INVALID_PARAMETER;
    if (_fd < 0) {
        if (Error e = bind(0, "*"); e != OK) return e;
    }
    ssize_t sent;
    if (_connected) {
        sent = ::send(_fd, data, size, MSG_NOSIGNAL);
    } else {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = _dest_host;
        sa.sin_port = _dest_port;
        sent = ::sendto(_fd, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    }
    if (sent == static_cast<ssize_t>(size)) return OK;
    // A full buffer is a passing state, so the caller gets ERR_BUSY and can try the datagram again
    // later.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) return ERR_BUSY;
    // A connected socket learns of an unreachable port from an earlier datagram; the next one may pass.
    return ERR_CONNECTION_ERROR;
}

int PacketPeerUDP::receive(std::vector<Datagram>& out, int max_count, size_t max_size) {
    if (_fd < 0 || max_count <= 0) return 0;
    if (max_size > MAX_DATAGRAM) max_size = MAX_DATAGRAM;
    if (_buffer.size() < max_size) _buffer.resize(max_size);
    int taken = 0;
    int delivered = 0;
    // Errors from earlier sends (an unreachable port) are reported here once each; they end no reading.
    int errors = 0;
    while (taken < max_count) {
        sockaddr_in sa{};
        iovec iov{_buffer.data(), max_size};
        msghdr msg{};
        msg.msg_name = &sa;
        msg.msg_namelen = sizeof sa;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        // MSG_TRUNC makes recvmsg return the datagram's real length even when the buffer is
        // shorter: with max_size 1200, a 1500-byte datagram gives 1500 and is dropped below
        // instead of being delivered cut off.
        ssize_t n = ::recvmsg(_fd, &msg, MSG_TRUNC | MSG_DONTWAIT);
        if (n < 0) {
            // An interrupted read is simply retried. Up to 15 reported send errors are skipped;
            // the 16th ends this call, as does an empty socket (EAGAIN), so the loop can't spin on
            // them.
            if (errno == EINTR || ((errno == ECONNREFUSED || errno == EHOSTUNREACH) && ++errors < 16))
                continue;
            break;
        }
        if (static_cast<size_t>(n) > max_size || (msg.msg_flags & MSG_TRUNC)) {
            ++_oversize;
            ++taken;  // it still counts against the budget of one poll
            continue;
        }
        // An empty datagram (n is 0) is delivered too, with no data.
        Datagram d;
        d.data.assign(_buffer.begin(), _buffer.begin() + n);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
        d.address = text;
        d.port = ntohs(sa.sin_port);
        out.push_back(std::move(d));
        ++taken;
        ++delivered;
    }
    return delivered;
}

// Calling this again changes nothing, since the descriptor is already -1; the destructor relies on
// that after an explicit close.
void PacketPeerUDP::close() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
    _connected = false;
    _has_dest = false;
    _local_port = 0;
}
