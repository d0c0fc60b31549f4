/*
 * Builds connections out of bare datagrams: put_packet copies the bytes and _send numbers them per
 * channel, while poll takes what is due, hands it to _receive for acknowledging and ordering, and
 * sends unanswered reliable datagrams again. From there _deliver parts handshake traffic, which
 * goes to _system, from packets, which become queued events. A client starts with a link to the
 * host and says hello; the host makes a link on hearing it and answers with an id. The two sides
 * must keep polling, for neither handshake nor resending advances otherwise. A null _net means
 * closed.
 */
#include "engine/net/in_process_multiplayer_peer.h"

namespace {

enum WireKind : uint8_t { DATA, ACK, BYE };
// Negative, so the range check in put_packet keeps callers off the handshake stream.
constexpr int SYSTEM = -1;
constexpr uint8_t HELLO = 1;    // client to host: let me in
constexpr uint8_t WELCOME = 2;  // host to client: your id (8 bytes follow)
constexpr size_t MAX_PACKET_BYTES = 1u << 20;

}  // namespace

InProcessMultiplayerPeer::~InProcessMultiplayerPeer() {
    close();
}

Error InProcessMultiplayerPeer::_open(std::shared_ptr<InProcessNetwork> network, const String& name,
                                      int channel_count) {
    if (_net) return ERR_ALREADY_IN_USE;
    if (!network || channel_count < 0) return ERR_INVALID_PARAMETER;
    _endpoint = network->open_endpoint(name);
    if (!_endpoint) return ERR_ALREADY_IN_USE;
    _net = std::move(network);
    _channel_count = channel_count;
    return OK;
}

Error InProcessMultiplayerPeer::create_server(std::shared_ptr<InProcessNetwork> network, const String& name,
                                              int max_clients, int channel_count) {
    if (max_clients < 1) return ERR_INVALID_PARAMETER;
    if (Error e = _open(std::move(network), name, channel_count); e != OK) return e;
    _server = true;
    _max_clients = max_clients;
    _unique_id = TARGET_PEER_SERVER;
    _status = CONNECTION_CONNECTED;
    return OK;
}

Error InProcessMultiplayerPeer::create_client(std::shared_ptr<InProcessNetwork> network,
                                              const String& server_name, int channel_count) {
    if (!network) return ERR_INVALID_PARAMETER;
    int server = network->find_endpoint(server_name);
    if (!server) return ERR_CANT_CONNECT;
    // The client's own endpoint needs a name nobody else uses.
    static uint64_t counter = 0;
    if (Error e = _open(network, server_name + "#client" + std::to_string(++counter), channel_count); e != OK)
        return e;
    _server = false;
    _status = CONNECTION_CONNECTING;
    // The link must exist before the answer comes, since a client drops datagrams from endpoints
    // it has no link to.
    Link& link = _links[server];
    link.endpoint = server;
    link.id = TARGET_PEER_SERVER;
    _send(link, SYSTEM, TRANSFER_MODE_RELIABLE, PackedByteArray{HELLO});
    return OK;
}

// Skips leaving links, so a peer on its way out gets no new packets while poll still resends the
// old ones.
InProcessMultiplayerPeer::Link* InProcessMultiplayerPeer::_by_id(int64_t id) {
    for (auto& [endpoint, link] : _links)
        if (link.id == id && !link.leaving) return &link;
    return nullptr;
}

void InProcessMultiplayerPeer::_send(Link& link, int channel, TransferMode mode, PackedByteArray data) {
    Stream& s = link.streams[channel];
    InProcessNetwork::Wire w;
    w.kind = DATA;
    w.channel = channel;
    w.mode = mode;
    w.data = std::move(data);
    if (mode == TRANSFER_MODE_RELIABLE) {
        w.seq = s.next_reliable++;
        s.unacknowledged[w.seq] = {w, _net->now_ms()};
    } else if (mode == TRANSFER_MODE_UNRELIABLE_ORDERED) {
        // Counts from 1 because the receiver starts with newest_ordered at 0 and drops whatever is
        // not above it.
        w.seq = s.next_ordered++;
    }
    _net->transmit(_endpoint, link.endpoint, w);
}

void InProcessMultiplayerPeer::poll() {
    if (!_net) return;
    std::vector<std::pair<int, InProcessNetwork::Wire>> due;
    _net->take_due(_endpoint, due);
    for (auto& [from, wire] : due) {
        _receive(from, std::move(wire));
        if (!_net) return;
    }
    // Reliable datagrams that went unanswered go out again; a leaving link ends once all are answered.
    const uint64_t now = _net->now_ms();
    // Collected first, because _end erases from _links and would break the loop over it.
    std::vector<int> finished;
    for (auto& [endpoint, link] : _links) {
        bool waiting = false;
        for (auto& [channel, s] : link.streams)
            for (auto& [seq, p] : s.unacknowledged) {
                waiting = true;
                if (now - p.sent_at >= _net->retry_ms(channel)) {
                    p.sent_at = now;
                    _net->transmit(_endpoint, endpoint, p.wire);
                }
            }
        if (link.leaving && !waiting) finished.push_back(endpoint);
    }
    for (int endpoint : finished) {
        int64_t id = _links[endpoint].id;
        _end(endpoint, true);
        _queue_peer(Event::PEER_DISCONNECTED, id);
    }
}

void InProcessMultiplayerPeer::_receive(int from, InProcessNetwork::Wire&& wire) {
    auto it = _links.find(from);
    if (wire.kind == BYE) {
        if (it == _links.end()) return;
        int64_t id = it->second.id;
        // Must be read before _end, which sets a client to disconnected. A host reports the loss
        // only of a peer that had an id; a client still waiting for its welcome reports a failed
        // connection instead.
        bool was_connected = _server ? id != 0 : _status == CONNECTION_CONNECTED;
        _end(from, false);
        if (_server) {
            if (was_connected) _queue_peer(Event::PEER_DISCONNECTED, id);
        } else {
            _queue_peer(was_connected ? Event::PEER_DISCONNECTED : Event::CONNECTION_FAILED,
                        TARGET_PEER_SERVER);
        }
        return;
    }
    if (it == _links.end()) {
        // Only a host meets strangers, and only when they say hello.
        if (!_server || wire.kind != DATA || wire.channel != SYSTEM) return;
        it = _links.emplace(from, Link{}).first;
        it->second.endpoint = from;
    }
    Link& link = it->second;
    Stream& s = link.streams[wire.channel];
    if (wire.kind == ACK) {
        s.unacknowledged.erase(wire.seq);
        return;
    }
    if (wire.mode == TRANSFER_MODE_RELIABLE) {
        InProcessNetwork::Wire ack;
        ack.kind = ACK;
        ack.channel = wire.channel;
        ack.seq = wire.seq;
        // Copies are acknowledged too: the first acknowledgement may have been lost, and the
        // sender repeats the datagram until one gets through.
        _net->transmit(_endpoint, from, ack);
        if (wire.seq < s.expected || s.early.count(wire.seq)) return;  // a copy of one already taken
        s.early.emplace(wire.seq, std::move(wire));
        // Delivers the unbroken run from expected. With expected at 3, a 5 waits in early; 3 is
        // delivered at once, and when 4 comes both 4 and 5 go out and expected becomes 6.
        while (!s.early.empty() && s.early.begin()->first == s.expected) {
            InProcessNetwork::Wire next = std::move(s.early.begin()->second);
            s.early.erase(s.early.begin());
            ++s.expected;
            _deliver(link, std::move(next));
            // A host that is full ends the link during delivery, which leaves link and s dangling,
            // so the link is looked up again before another round.
            if (!_net || !_links.count(from)) return;
        }
        return;
    }
    if (wire.mode == TRANSFER_MODE_UNRELIABLE_ORDERED) {
        // After 7, a late 6 or a second 7 is dropped and 8 passes; gaps are not waited for.
        if (wire.seq <= s.newest_ordered) return;
        s.newest_ordered = wire.seq;
    }
    _deliver(link, std::move(wire));
}

void InProcessMultiplayerPeer::_deliver(Link& link, InProcessNetwork::Wire&& wire) {
    if (wire.channel == SYSTEM) {
        _system(link, wire.data);
        return;
    }
    if (wire.channel < 0 || wire.channel > _channel_count) return;
    if (link.id == 0 || (!_server && _status != CONNECTION_CONNECTED)) return;
    Event e;
    e.kind = Event::PACKET;
    e.peer = link.id;
    e.channel = wire.channel;
    e.mode = static_cast<TransferMode>(wire.mode);
    e.data = std::move(wire.data);
    _queue(std::move(e));
}

void InProcessMultiplayerPeer::_system(Link& link, const PackedByteArray& data) {
    // An id of 0 marks a link not yet welcomed, so a second hello cannot draw another id.
    if (_server && data.size() == 1 && data[0] == HELLO && link.id == 0) {
        int connected = 0;
        for (auto& [endpoint, l] : _links) connected += l.id != 0;
        if (connected >= _max_clients) {
            // Erases the link that the reference points to, so nothing may touch it afterwards.
            // The client, still connecting, takes the bye as a failed connection.
            _end(link.endpoint, true);
            return;
        }
        link.id = _next_id++;
        PackedByteArray welcome{WELCOME};
        // Lowest byte first: id 258 goes out as 2, 1 and six zeros, and the client puts it
        // together in the same order.
        for (int i = 0; i < 8; ++i) welcome.push_back(static_cast<uint8_t>(link.id >> (8 * i)));
        _send(link, SYSTEM, TRANSFER_MODE_RELIABLE, std::move(welcome));
        _queue_peer(Event::PEER_CONNECTED, link.id);
        return;
    }
    if (!_server && data.size() == 9 && data[0] == WELCOME && _status == CONNECTION_CONNECTING) {
        int64_t id = 0;
        for (int i = 0; i < 8; ++i) id |= static_cast<int64_t>(data[1 + i]) << (8 * i);
        _unique_id = id;
        _status = CONNECTION_CONNECTED;
        _queue_peer(Event::PEER_CONNECTED, TARGET_PEER_SERVER);
    }
}

Error InProcessMultiplayerPeer::put_packet(int64_t target, const uint8_t* data, size_t size, int channel,
                                           TransferMode mode) {
    if (!_net || _status != CONNECTION_CONNECTED) return ERR_UNCONFIGURED;
    if (channel < 0 || channel > _channel_count || size > MAX_PACKET_BYTES) return ERR_INVALID_PARAMETER;
    PackedByteArray bytes(data, data + size);
    if (!_server) {
        if (target != TARGET_PEER_SERVER && target != TARGET_PEER_BROADCAST) return ERR_INVALID_PARAMETER;
        Link* link = _by_id(TARGET_PEER_SERVER);
        if (!link) return ERR_UNCONFIGURED;
        _send(*link, channel, mode, std::move(bytes));
        return OK;
    }
    if (target > TARGET_PEER_SERVER) {
        Link* link = _by_id(target);
        if (!link) return ERR_DOES_NOT_EXIST;
        _send(*link, channel, mode, std::move(bytes));
        return OK;
    }
    if (target == TARGET_PEER_SERVER) return ERR_INVALID_PARAMETER;
    // A negative target leaves one peer out: -3 sends to everyone connected but 3. Each link gets
    // its own copy, numbered in its own stream.
    for (auto& [endpoint, link] : _links)
        if (link.id != 0 && link.id != -target && !link.leaving) _send(link, channel, mode, bytes);
    return OK;
}

void InProcessMultiplayerPeer::disconnect_peer(int64_t peer, bool now) {
    Link* link = _by_id(peer);
    if (!link) return;
    if (!now) {
        link->leaving = true;
        return;
    }
    _end(link->endpoint, true);
    if (_server) {
        _queue_peer(Event::PEER_DISCONNECTED, peer);
    } else {
        bool was_connected = _status == CONNECTION_CONNECTED;
        _queue_peer(was_connected ? Event::PEER_DISCONNECTED : Event::CONNECTION_FAILED, TARGET_PEER_SERVER);
    }
}

// Queues no event of its own; the caller decides what to report, and needs the id from before the
// erase.
void InProcessMultiplayerPeer::_end(int endpoint, bool tell_remote) {
    if (tell_remote && _net) {
        InProcessNetwork::Wire bye;
        bye.kind = BYE;
        bye.channel = SYSTEM;
        // Sent lossless because the link and its resend records are gone after this, so nobody
        // could repeat a lost bye.
        _net->transmit(_endpoint, endpoint, bye, true);
    }
    _links.erase(endpoint);
    if (!_server) _status = CONNECTION_DISCONNECTED;
}

void InProcessMultiplayerPeer::close() {
    if (!_net) return;
    std::vector<int> endpoints;
    for (auto& [endpoint, link] : _links) endpoints.push_back(endpoint);
    for (int endpoint : endpoints) _end(endpoint, true);
    // Discards only datagrams on their way here; the byes just sent to the others stay in flight.
    _net->close_endpoint(_endpoint);
    _net.reset();
    _endpoint = 0;
    _links.clear();
    _clear_events();
    _status = CONNECTION_DISCONNECTED;
    _unique_id = 0;
}
