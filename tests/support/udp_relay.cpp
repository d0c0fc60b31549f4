/*
 * Passes datagrams between loopback clients and one server by way of an InProcessNetwork, which
 * holds them until they are due. Each client address and port has a flow with its own socket, so
 * the server sees a separate peer per client and its replies lead back to the right one. After
 * start, a thread repeats _pump, which reads both sides into the network and then has _deliver
 * send what is due. _lock guards the flows shared between that thread and callers of cut and
 * flows.
 */
#include "tests/support/udp_relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Larger than the biggest UDP payload, so no datagram is cut short on reading.
constexpr size_t DATAGRAM_MAX = 65536;

// Port 0 lets the system choose a free port, which port_of can read back. The socket does not
// block, so the loops in _pump that empty it end when nothing is left.
int loopback_socket(int port) {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return -1;
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) | O_NONBLOCK);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        ::close(s);
        return -1;
    }
    return s;
}

int port_of(int s) {
    sockaddr_in at{};
    socklen_t size = sizeof at;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0) return 0;
    return ntohs(at.sin_port);
}

}  // namespace

UdpRelay::UdpRelay(int server_port, const InProcessNetwork::Conditions& conditions, uint32_t seed)
    : _server_port(server_port), _network(seed) {
    _network.set_conditions(conditions);
    _socket = loopback_socket(0);
    if (_socket >= 0) _port = port_of(_socket);
}

UdpRelay::~UdpRelay() {
    // The thread must be joined before the sockets close, since _pump polls and reads them.
    stop();
    for (auto& [key, flow] : _flows)
        if (flow.socket >= 0) ::close(flow.socket);
    if (_socket >= 0) ::close(_socket);
}

void UdpRelay::start() {
    // Assigning a new thread over one still running would end the process, so a second start does
    // nothing.
    if (_running || _socket < 0) return;
    _running = true;
    _pumper = std::thread([this] {
        while (_running) _pump();
    });
}

void UdpRelay::stop() {
    _running = false;
    if (_pumper.joinable()) _pumper.join();
}

void UdpRelay::cut() {
    std::lock_guard<std::mutex> held(_lock);
    // Dead flows stay in the table, so more datagrams from the same client port find the dead flow
    // and are dropped, while a new port gets a fresh one.
    for (auto& [key, flow] : _flows) flow.dead = true;
}

int UdpRelay::flows() const {
    std::lock_guard<std::mutex> held(_lock);
    return static_cast<int>(_flows.size());
}

UdpRelay::Flow* UdpRelay::_flow_of(uint32_t address, uint16_t port) {
    // Address and port stay in network byte order, as recvfrom gave them, and _deliver puts them
    // back into a socket address unchanged.
    auto found = _flows.find({address, port});
    if (found != _flows.end()) return &found->second;
    Flow flow;
    flow.address = address;
    flow.port = port;
    flow.socket = loopback_socket(0);
    if (flow.socket < 0) return nullptr;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(static_cast<uint16_t>(_server_port));
    // Connecting a UDP socket sets its peer: send then needs no address, and recv takes datagrams
    // from the server alone.
    if (::connect(flow.socket, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(flow.socket);
        return nullptr;
    }
    const std::string name = std::to_string(ntohs(port));
    flow.client_end = _network.open_endpoint("client " + name);
    flow.server_end = _network.open_endpoint("server " + name);
    return &_flows.emplace(std::make_pair(address, port), flow).first->second;
}

void UdpRelay::_pump() {
    std::vector<pollfd> watched;
    {
        // Held just to copy the sockets, so cut and flows need not wait out the poll.
        std::lock_guard<std::mutex> held(_lock);
        watched.push_back({_socket, POLLIN, 0});
        for (auto& [key, flow] : _flows) watched.push_back({flow.socket, POLLIN, 0});
    }
    // Short waits, so what the network holds back leaves close to when it is due.
    ::poll(watched.data(), watched.size(), 1);
    std::lock_guard<std::mutex> held(_lock);
    std::vector<uint8_t> buffer(DATAGRAM_MAX);
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n =
            ::recvfrom(_socket, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
        // A length of 0 is a valid empty datagram and is passed on; a negative result ends the
        // loop.
        if (n < 0) break;
        Flow* flow = _flow_of(from.sin_addr.s_addr, from.sin_port);
        if (!flow || flow->dead) continue;
        InProcessNetwork::Wire wire;
        wire.data.assign(buffer.begin(), buffer.begin() + n);
        _network.transmit(flow->client_end, flow->server_end, wire);
    }
    for (auto& [key, flow] : _flows) {
        for (;;) {
            const ssize_t n = ::recv(flow.socket, buffer.data(), buffer.size(), 0);
            if (n < 0) break;
            // Checked after the read, so a dead flow's socket is still emptied and does not keep
            // waking the poll.
            if (flow.dead) continue;
            InProcessNetwork::Wire wire;
            wire.data.assign(buffer.begin(), buffer.begin() + n);
            _network.transmit(flow.server_end, flow.client_end, wire);
        }
    }
    _deliver();
}

// The caller holds _lock. Dead flows still have their due datagrams taken out, and these are then
// dropped. Replies leave through _socket, so the client sees them come from the port it wrote to.
void UdpRelay::_deliver() {
    std::vector<std::pair<int, InProcessNetwork::Wire>> due;
    for (auto& [key, flow] : _flows) {
        due.clear();
        _network.take_due(flow.server_end, due);
        for (const auto& [from, wire] : due)
            if (!flow.dead) (void)::send(flow.socket, wire.data.data(), wire.data.size(), 0);
        due.clear();
        _network.take_due(flow.client_end, due);
        sockaddr_in client{};
        client.sin_family = AF_INET;
        client.sin_addr.s_addr = flow.address;
        client.sin_port = flow.port;
        for (const auto& [from, wire] : due) {
            if (flow.dead) continue;
            if (::sendto(_socket, wire.data.data(), wire.data.size(), 0, reinterpret_cast<sockaddr*>(&client),
                         sizeof client) < 0)
                continue;
            // Counts what was really sent towards clients; dropped and failed datagrams have
            // already been skipped.
            _down_bytes += wire.data.size();
            ++_down_datagrams;
        }
    }
}
