/*
 * Runs real ENet hosts against each other over loopback and checks the events, ids, packet modes
 * and limits of ENetMultiplayerPeer. Everything happens on one thread: a loop polls the peers,
 * moves their queued events into an Inbox and tests a condition until a deadline. Pair bundles a
 * server and a client for this and can route them through a UdpProxy that measures, holds or drops
 * datagrams. Ports are chosen by the system, so tests ask the server for its port before a client
 * connects. The last test drives ENet directly to send what the wrapper would not.
 */
#include "engine/net/enet_multiplayer_peer.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "tests/engine/net/udp_proxy.h"
#include "tests/support/warning_capture.h"

namespace {

using Event = MultiplayerPeer::Event;

// Polls every given peer (and the proxy) until `done` holds or `ms` pass; answers whether it held.
bool pump_until(std::vector<ENetMultiplayerPeer*> peers, const std::function<bool()>& done, int ms = 3000,
                UdpProxy* proxy = nullptr) {
    // The steady clock keeps the deadline right if the system time is changed during a test.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        // Each side makes progress only when polled, so a peer left out of the list neither
        // answers nor acknowledges.
        for (auto* p : peers) p->poll();
        if (proxy) proxy->pump();
        // Asked after polling, because the callers' conditions also drain the inboxes and should
        // see what has just arrived.
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Collects the events a peer queued.
struct Inbox {
    ENetMultiplayerPeer* peer;
    std::vector<Event> events;
    void drain() {
        // Reused after being moved from, which works because each successful take_event fills it
        // again before the next push.
        Event e;
        while (peer->take_event(e)) events.push_back(std::move(e));
    }
    int count(Event::Kind kind) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (auto& e : events) n += e.kind == kind;
        return n;
    }
    // Points into events, so the answer is good until the next drain, which may move the vector's
    // storage. It is null when nothing matches, so tests wait for a count before using it.
    const Event* first(Event::Kind kind) const {
        for (auto& e : events)
            if (e.kind == kind) return &e;
        return nullptr;
    }
};

// The inboxes hold the addresses of the peers beside them, so a Pair has to stay where it was
// built. connect() comes first; after it, wait() keeps both ends and the proxy running until a
// condition holds.
struct Pair {
    ENetMultiplayerPeer server;
    ENetMultiplayerPeer client;
    Inbox server_in{&server, {}};
    Inbox client_in{&client, {}};
    std::unique_ptr<UdpProxy> proxy;

    // Hosts on a free loopback port and connects one client, through a proxy when asked.
    void connect(bool through_proxy = false, int channels = 4) {
        // Port 0 lets the system pick a free one, so tests running side by side do not collide.
        ASSERT_EQ(server.create_server(0, "127.0.0.1", 4, channels), OK);
        ASSERT_GT(server.get_bound_port(), 0);
        int port = server.get_bound_port();
        // The proxy needs the server's real port and the client is then given the proxy's, so
        // traffic in both directions passes through it.
        if (through_proxy) {
            proxy = std::make_unique<UdpProxy>(port);
            port = proxy->port();
        }
        ASSERT_EQ(client.create_client("127.0.0.1", port, channels), OK);
        // Set on both ends before the first poll, since an ENet host without a compressor drops
        // compressed datagrams.
        server.set_compression_enabled(true);
        client.set_compression_enabled(true);
        ASSERT_TRUE(pump());
    }
    bool pump() {
        return pump_until(
            {&server, &client},
            [&] {
                server_in.drain();
                client_in.drain();
                // The two sides learn of the connection at different moments, so both are awaited.
                // The server's event is drained here, and tests can find its id in server_in.
                return client.get_connection_status() == MultiplayerPeer::CONNECTION_CONNECTED &&
                       server_in.count(Event::PEER_CONNECTED) > 0;
            },
            3000, proxy.get());
    }
    // Drains both inboxes before asking done, so a condition can simply count events. A condition
    // that is never true turns this into a pause that keeps the network running.
    bool wait(const std::function<bool()>& done, int ms = 3000) {
        return pump_until(
            {&server, &client},
            [&] {
                server_in.drain();
                client_in.drain();
                return done();
            },
            ms, proxy.get());
    }
};

PackedByteArray bytes_of(size_t n, uint32_t seed) {
    PackedByteArray b(n);
    for (size_t i = 0; i < n; ++i) {
        // A linear congruential step that wraps at 32 bits, so a seed always gives the same bytes.
        // Seed 7 becomes 7 * 1664525 + 1013904223 = 1025555898, whose top byte is 61.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b[i] = static_cast<uint8_t>(seed >> 24);
    }
    return b;
}

TEST(ENetMultiplayerPeer, ClientsLearnUniqueIdsFromTheHostBeforeCountingAsConnected) {
    ENetMultiplayerPeer server, a, b;
    ASSERT_EQ(server.create_server(0, "127.0.0.1", 4, 4), OK);
    EXPECT_TRUE(server.is_server());
    EXPECT_EQ(server.get_unique_id(), 1);
    ASSERT_EQ(a.create_client("127.0.0.1", server.get_bound_port(), 4), OK);
    ASSERT_EQ(b.create_client("127.0.0.1", server.get_bound_port(), 4), OK);
    // Nothing has been polled yet, so the client cannot have heard from the host and has no id.
    EXPECT_EQ(a.get_connection_status(), MultiplayerPeer::CONNECTION_CONNECTING);
    EXPECT_EQ(a.get_unique_id(), 0);

    Inbox sin{&server, {}}, ain{&a, {}}, bin{&b, {}};
    ASSERT_TRUE(pump_until({&server, &a, &b}, [&] {
        sin.drain();
        ain.drain();
        bin.drain();
        return ain.count(Event::PEER_CONNECTED) && bin.count(Event::PEER_CONNECTED) &&
               sin.count(Event::PEER_CONNECTED) == 2;
    }));
    EXPECT_EQ(ain.first(Event::PEER_CONNECTED)->peer, 1);
    // 1 belongs to the host, so a client's id starts at 2.
    EXPECT_GE(a.get_unique_id(), 2);
    EXPECT_GE(b.get_unique_id(), 2);
    EXPECT_NE(a.get_unique_id(), b.get_unique_id());
    EXPECT_FALSE(a.is_server());
    std::vector<int64_t> seen{sin.events[0].peer, sin.events[1].peer};
    // Which client reaches the server first is not fixed, so both lists are sorted before they are
    // compared.
    std::sort(seen.begin(), seen.end());
    std::vector<int64_t> ids{a.get_unique_id(), b.get_unique_id()};
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(seen, ids);
}

TEST(ENetMultiplayerPeer, CarriesPacketsBothWaysWithTheirChannelAndMode) {
    Pair p;
    p.connect();
    // Read after connecting, since the id is 0 until the host has assigned one.
    const int64_t client_id = p.client.get_unique_id();
    PackedByteArray hello{'h', 'i'};
    // The two directions use different channels and modes, so a value that was swapped or replaced
    // by a default would be noticed.
    ASSERT_EQ(p.client.put_packet(1, hello.data(), hello.size(), 2, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
              OK);
    ASSERT_EQ(p.server.put_packet(client_id, hello.data(), hello.size(), 0,
                                  MultiplayerPeer::TRANSFER_MODE_UNRELIABLE),
              OK);
    ASSERT_TRUE(p.wait([&] { return p.server_in.count(Event::PACKET) && p.client_in.count(Event::PACKET); }));
    const Event* at_server = p.server_in.first(Event::PACKET);
    EXPECT_EQ(at_server->peer, client_id);
    EXPECT_EQ(at_server->channel, 2);
    EXPECT_EQ(at_server->mode, MultiplayerPeer::TRANSFER_MODE_RELIABLE);
    EXPECT_EQ(at_server->data, hello);
    const Event* at_client = p.client_in.first(Event::PACKET);
    EXPECT_EQ(at_client->peer, 1);
    EXPECT_EQ(at_client->channel, 0);
    EXPECT_EQ(at_client->mode, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE);

    // Channels the session did not open, targets that do not exist and oversize packets are refused here.
    EXPECT_EQ(p.client.put_packet(1, hello.data(), 2, 5, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
              ERR_INVALID_PARAMETER);
    // An unknown target gives a different error on each side: an invalid parameter at the client,
    // a missing peer at the server.
    EXPECT_EQ(p.client.put_packet(7, hello.data(), 2, 0, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
              ERR_INVALID_PARAMETER);
    EXPECT_EQ(p.server.put_packet(99, hello.data(), 2, 0, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
              ERR_DOES_NOT_EXIST);
    // One byte past the limit, the smallest size that must be refused.
    PackedByteArray huge(ENetMultiplayerPeer::MAX_PACKET_BYTES + 1);
    EXPECT_EQ(p.server.put_packet(0, huge.data(), huge.size(), 0, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
              ERR_INVALID_PARAMETER);
}

TEST(ENetMultiplayerPeer, NoDatagramExceedsTheRelayPayloadAndBigUnreliablePacketsStayUnreliable) {
    Pair p;
    // The proxy is needed here because it records the largest datagram in each direction.
    p.connect(true);
    const int64_t client_id = p.client.get_unique_id();
    PackedByteArray big = bytes_of(200000, 7);  // random bytes do not compress
    // Too big for one datagram, so it has to be split although it is sent unreliably.
    PackedByteArray medium = bytes_of(5000, 9);
    ASSERT_EQ(
        p.server.put_packet(client_id, big.data(), big.size(), 0, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
        OK);
    ASSERT_EQ(p.client.put_packet(1, big.data(), big.size(), 0, MultiplayerPeer::TRANSFER_MODE_RELIABLE), OK);
    ASSERT_EQ(
        p.client.put_packet(1, medium.data(), medium.size(), 3, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE),
        OK);
    ASSERT_TRUE(p.wait(
        [&] { return p.server_in.count(Event::PACKET) == 2 && p.client_in.count(Event::PACKET); }, 5000));
    EXPECT_EQ(p.client_in.first(Event::PACKET)->data, big);
    // Packets on different channels may arrive in either order, so each is recognised by its
    // channel.
    for (const Event& e : p.server_in.events) {
        if (e.kind != Event::PACKET) continue;
        if (e.channel == 3) {
            // Fragments of an unreliable packet travel in sequence, but never reliably.
            EXPECT_NE(e.mode, MultiplayerPeer::TRANSFER_MODE_RELIABLE);
            EXPECT_EQ(e.data, medium);
        } else {
            EXPECT_EQ(e.data, big);
        }
    }
    // Shows that large datagrams really were sent; without it the upper limits below would also
    // hold for a trickle of tiny ones.
    EXPECT_GT(p.proxy->largest_to_client, 1000u);
    EXPECT_LE(p.proxy->largest_to_client, ENetMultiplayerPeer::MTU);
    EXPECT_LE(p.proxy->largest_to_server, ENetMultiplayerPeer::MTU);
}

TEST(ENetMultiplayerPeer, AnUnreliableOrderedPacketOlderThanOneSeenIsDropped) {
    Pair p;
    p.connect(true);
    // The condition never holds, so this always runs for the full 100 ms and its result is
    // ignored. Late handshake traffic would otherwise be held along with the test packets.
    p.wait([] { return false; }, 100);  // lets the handshake's acknowledgements settle
    p.proxy->hold = true;
    for (uint8_t seq = 1; seq <= 2; ++seq) {
        ASSERT_EQ(p.client.put_packet(1, &seq, 1, 1, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED), OK);
        // Flushing after each packet gives it a datagram of its own; two packets in one datagram
        // could not be reordered by the proxy.
        p.client.flush();
        p.proxy->pump();
    }
    // At least two, because ENet may have sent other traffic that is held as well.
    ASSERT_GE(p.proxy->held_count(), 2u);
    p.proxy->release_reversed();
    p.wait([] { return false; }, 200);
    std::vector<uint8_t> got;
    for (const Event& e : p.server_in.events)
        if (e.kind == Event::PACKET) got.push_back(e.data[0]);
    // Packet 2 arrives first, which makes packet 1 older than one already seen, so 2 is all that
    // may come out.
    EXPECT_EQ(got, std::vector<uint8_t>{2});
}

TEST(ENetMultiplayerPeer, DeparturesAreReportedOnBothSides) {
    {
        Pair p;
        p.connect();
        p.client.disconnect_peer(1);  // gracefully
        ASSERT_TRUE(p.wait([&] {
            return p.server_in.count(Event::PEER_DISCONNECTED) && p.client_in.count(Event::PEER_DISCONNECTED);
        }));
        // The departure must carry the same id that the server gave out on arrival.
        EXPECT_EQ(p.server_in.first(Event::PEER_DISCONNECTED)->peer,
                  p.server_in.first(Event::PEER_CONNECTED)->peer);
        EXPECT_EQ(p.client.get_connection_status(), MultiplayerPeer::CONNECTION_DISCONNECTED);
    }
    {
        Pair p;
        p.connect();
        int64_t id = p.client.get_unique_id();
        p.server.disconnect_peer(id, true);
        // Dropping at once is a departure too, queued right away.
        Event e;
        // connect() left the server's queue drained, so the first event taken must be the
        // departure, with no poll in between.
        ASSERT_TRUE(p.server.take_event(e));
        EXPECT_EQ(e.kind, Event::PEER_DISCONNECTED);
        EXPECT_EQ(e.peer, id);
        ASSERT_TRUE(p.wait([&] { return p.client_in.count(Event::PEER_DISCONNECTED) > 0; }));
        // The client reports the host, peer 1, as the one that left.
        EXPECT_EQ(p.client_in.first(Event::PEER_DISCONNECTED)->peer, 1);
    }
}

TEST(ENetMultiplayerPeer, ASilentPeerTimesOut) {
    Pair p;
    p.connect(true);
    int64_t id = p.client.get_unique_id();
    // ENet's default timeouts run from 5 to 30 seconds, too long for the 5-second wait below.
    p.server.set_peer_timeout(id, 4, 300, 600);
    // Nothing passes from here on, so no goodbye can arrive and silence is the server's one sign
    // that the client has gone.
    p.proxy->drop_all = true;
    ASSERT_TRUE(p.wait([&] { return p.server_in.count(Event::PEER_DISCONNECTED) > 0; }, 5000));
    EXPECT_EQ(p.server_in.first(Event::PEER_DISCONNECTED)->peer, id);
}

TEST(ENetMultiplayerPeer, AFullHostTakesNoFurtherClient) {
    ENetMultiplayerPeer server, a, b;
    ASSERT_EQ(server.create_server(0, "127.0.0.1", 1, 0), OK);
    ASSERT_EQ(a.create_client("127.0.0.1", server.get_bound_port()), OK);
    Inbox ain{&a, {}}, bin{&b, {}};
    // The first client must hold the single place before the second one tries.
    ASSERT_TRUE(pump_until({&server, &a}, [&] {
        ain.drain();
        return ain.count(Event::PEER_CONNECTED) > 0;
    }));
    ASSERT_EQ(b.create_client("127.0.0.1", server.get_bound_port()), OK);
    // Shortened so that an unanswered attempt ends well within the 5-second wait.
    b.set_peer_timeout(1, 4, 200, 500);
    // The first client is polled as well, or it could time out and free its place for the second.
    ASSERT_TRUE(pump_until(
        {&server, &a, &b},
        [&] {
            bin.drain();
            return bin.count(Event::CONNECTION_FAILED) > 0;
        },
        5000));
    EXPECT_EQ(bin.count(Event::PEER_CONNECTED), 0);
}

TEST(ENetMultiplayerPeer, RefusesBadSetUp) {
    ENetMultiplayerPeer peer;
    EXPECT_EQ(peer.create_server(0, "not an address"), ERR_INVALID_PARAMETER);
    // Ports have 16 bits, so 65535 is the highest one.
    EXPECT_EQ(peer.create_server(70000), ERR_INVALID_PARAMETER);
    // A server may ask for port 0 and get a free one, but a client needs a real port to reach.
    EXPECT_EQ(peer.create_client("127.0.0.1", 0), ERR_INVALID_PARAMETER);
    ASSERT_EQ(peer.create_server(0, "127.0.0.1"), OK);
    EXPECT_EQ(peer.create_server(0, "127.0.0.1"), ERR_ALREADY_IN_USE);
    ENetMultiplayerPeer second;
    // Another object on a port already bound. The exact code is left open; it just must not be OK.
    EXPECT_NE(second.create_server(peer.get_bound_port(), "127.0.0.1"), OK);
}

}  // namespace

namespace {

// A client that speaks raw ENet with ENet's own generous limits, as a hostile program would.
TEST(ENetMultiplayerPeer, AHostilePeerCannotMakeTheHostBufferHugePacketsOrSpeakForIt) {
    ENetMultiplayerPeer server;
    ASSERT_EQ(server.create_server(0, "127.0.0.1", 4, 4), OK);
    // No address makes this a client host; it has one peer, 7 channels where the server opens 4,
    // and no bandwidth limits.
    ENetHost* raw = enet_host_create(nullptr, 1, 7, 0, 0);
    ASSERT_NE(raw, nullptr);
    ENetAddress to{};
    enet_address_set_host_ip(&to, "127.0.0.1");
    to.port = static_cast<enet_uint16>(server.get_bound_port());
    ENetPeer* link = enet_host_connect(raw, &to, 7, 0);
    ASSERT_NE(link, nullptr);
    Inbox in{&server, {}};
    // pump_until polls ENetMultiplayerPeer objects alone, so the raw host needs a loop of its own.
    // Unlike that one, it asks the condition once more after the deadline.
    auto service = [&](int ms, const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            ENetEvent e;
            // A received packet belongs to the caller and would leak if it were not destroyed.
            while (enet_host_service(raw, &e, 0) > 0)
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
            server.poll();
            in.drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(service(3000, [&] { return in.count(Event::PEER_CONNECTED) > 0; }));

    // Starts after the connection is up, so the lines belong to the messages sent below.
    WarningCapture warnings;
    uint8_t claim[5] = {1, 1, 0, 0, 0};  // "your id is 1", sent the wrong way
    // enet_packet_create copies the bytes, and once enet_peer_send accepts a packet ENet frees it.
    enet_peer_send(link, 0, enet_packet_create(claim, sizeof claim, ENET_PACKET_FLAG_RELIABLE));
    PackedByteArray huge(ENetMultiplayerPeer::MAX_PACKET_BYTES + 4096, 0x5A);
    enet_peer_send(link, 1, enet_packet_create(huge.data(), huge.size(), ENET_PACKET_FLAG_RELIABLE));
    uint8_t small = 9;
    // Unsequenced, so it does not wait in line behind other traffic. Its arrival shows that the
    // server still takes valid packets from this peer.
    enet_peer_send(link, 2, enet_packet_create(&small, 1, ENET_PACKET_FLAG_UNSEQUENCED));
    ASSERT_TRUE(service(3000, [&] { return in.count(Event::PACKET) > 0; }));
    // Leaves another half second for the huge packet, so that a count of one means it was refused
    // and not just late.
    service(500, [] { return false; });
    ASSERT_EQ(in.count(Event::PACKET), 1);
    EXPECT_EQ(in.first(Event::PACKET)->data, PackedByteArray{9});
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{"ENet: dropped an unexpected system message"});
    EXPECT_EQ(server.get_unique_id(), 1);
    // Resetting drops the link without telling the server. The peer's memory belongs to the raw
    // host, so link is dead once that is destroyed.
    enet_peer_reset(link);
    enet_host_destroy(raw);
}

}  // namespace
