/*
 * Tests the in-process transport in simulated time instead of by waiting. Harness owns the network
 * and moves the manual clock; `run` polls the listed peers after each step and files their events
 * by peer, and `of` picks out one kind for the checks. A peer missing from `peers` is neither
 * polled nor heard, so tests list their peers before running the clock.
 */
#include "engine/net/in_process_multiplayer_peer.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/clock.h"

namespace {

using Event = MultiplayerPeer::Event;

// Steps the manual clock 5 ms at a time, polling every peer, and collects their events.
struct Harness {
    std::shared_ptr<InProcessNetwork> net = std::make_shared<InProcessNetwork>(42);
    std::vector<InProcessMultiplayerPeer*> peers;
    std::map<InProcessMultiplayerPeer*, std::vector<Event>> events;

    Harness() { Clock::use_manual(1'000'000); }
    void run(int ms) {
        // Time is rounded up to whole steps: `run(20)` takes 4, and `run(12)` would take 3 and
        // advance 15 ms. The clock counts microseconds, hence 5000 per step.
        for (int t = 0; t < ms; t += 5) {
            Clock::advance_manual(5000);
            for (auto* p : peers) {
                p->poll();
                Event e;
                while (p->take_event(e)) events[p].push_back(std::move(e));
            }
        }
    }
    // Events pile up for the life of the harness, so the counts taken from here are totals, not
    // those since the last `run`. A peer without events gives an empty list.
    std::vector<Event> of(InProcessMultiplayerPeer* p, Event::Kind kind) {
        std::vector<Event> out;
        for (auto& e : events[p])
            if (e.kind == kind) out.push_back(e);
        return out;
    }
};

// Low byte first, in three bytes, so values must stay below 2^24: 200 becomes {200, 0, 0} and 300
// would become {44, 1, 0}.
PackedByteArray number(uint32_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16)};
}
// Reads three bytes without checking the size, so `b` must hold at least that many.
uint32_t number_of(const PackedByteArray& b) {
    return b[0] | b[1] << 8 | b[2] << 16;
}

TEST(InProcessMultiplayerPeer, ReliablePacketsArriveOnceAndInOrderOverABadLink) {
    Harness h;
    h.net->set_conditions({100, 30, 0.2, 0.1, 0.2});
    InProcessMultiplayerPeer server, a, b;
    ASSERT_EQ(server.create_server(h.net, "host", 4, 2), OK);
    ASSERT_EQ(a.create_client(h.net, "host", 2), OK);
    ASSERT_EQ(b.create_client(h.net, "host", 2), OK);
    h.peers = {&server, &a, &b};
    h.run(3000);
    ASSERT_EQ(a.get_connection_status(), MultiplayerPeer::CONNECTION_CONNECTED);
    ASSERT_EQ(b.get_connection_status(), MultiplayerPeer::CONNECTION_CONNECTED);
    EXPECT_NE(a.get_unique_id(), b.get_unique_id());
    EXPECT_EQ(h.of(&server, Event::PEER_CONNECTED).size(), 2u);

    const uint32_t count = 200;
    for (uint32_t i = 0; i < count; ++i) {
        // Both clients send the same numbers on the same channel, so the server has to keep the
        // reliable sequences apart by sender.
        PackedByteArray bytes = number(i);
        ASSERT_EQ(a.put_packet(1, bytes.data(), bytes.size(), 2, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
                  OK);
        ASSERT_EQ(b.put_packet(1, bytes.data(), bytes.size(), 2, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
                  OK);
        ASSERT_EQ(
            a.put_packet(1, bytes.data(), bytes.size(), 1, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED),
            OK);
        h.run(10);
    }
    // The sends took 2 seconds of simulated time; 5 more leave room for lost reliable packets to
    // be sent again.
    h.run(5000);
    // Makes sure the link really lost packets, as the checks below would prove little over a good
    // one.
    EXPECT_GT(h.net->lost_count(), 100u);

    std::map<int64_t, std::vector<uint32_t>> reliable;
    std::vector<uint32_t> ordered;
    for (const Event& e : h.of(&server, Event::PACKET)) {
        if (e.channel == 2) reliable[e.peer].push_back(number_of(e.data));
        if (e.channel == 1) ordered.push_back(number_of(e.data));
    }
    std::vector<uint32_t> all(count);
    for (uint32_t i = 0; i < count; ++i) all[i] = i;
    // Equality with 0 to 199 rules out loss, repeats and wrong order in one check.
    EXPECT_EQ(reliable[a.get_unique_id()], all);
    EXPECT_EQ(reliable[b.get_unique_id()], all);
    // Ordered unreliable packets may be lost but never come back older than one already seen.
    EXPECT_LT(ordered.size(), count);
    EXPECT_GT(ordered.size(), count / 2);
    for (size_t i = 1; i < ordered.size(); ++i) EXPECT_LT(ordered[i - 1], ordered[i]);
}

TEST(InProcessMultiplayerPeer, DelaysByTheChannelsLatency) {
    Harness h;
    h.net->set_channel_conditions(3, {200, 0, 0, 0, 0});
    InProcessMultiplayerPeer server, client;
    ASSERT_EQ(server.create_server(h.net, "host", 4, 3), OK);
    ASSERT_EQ(client.create_client(h.net, "host", 3), OK);
    h.peers = {&server, &client};
    h.run(20);
    ASSERT_EQ(client.get_connection_status(), MultiplayerPeer::CONNECTION_CONNECTED);
    uint8_t byte = 7;
    ASSERT_EQ(client.put_packet(1, &byte, 1, 3, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE), OK);
    ASSERT_EQ(client.put_packet(1, &byte, 1, 0, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE), OK);
    h.run(10);
    EXPECT_EQ(h.of(&server, Event::PACKET).size(), 1u);  // channel 0 has no delay
    // This brings the time since sending to 190 ms, just short of channel 3's 200 ms; the next run
    // takes it to 210 ms and the second packet is there.
    h.run(180);
    EXPECT_EQ(h.of(&server, Event::PACKET).size(), 1u);
    h.run(20);
    EXPECT_EQ(h.of(&server, Event::PACKET).size(), 2u);
}

TEST(InProcessMultiplayerPeer, ReportsDeparturesAndRefusesAFullHost) {
    Harness h;
    h.net->set_conditions({20, 0, 0, 0, 0});
    InProcessMultiplayerPeer server, a, b;
    ASSERT_EQ(server.create_server(h.net, "host", 1), OK);
    ASSERT_EQ(a.create_client(h.net, "host"), OK);
    h.peers = {&server, &a, &b};
    h.run(100);
    // The one place is taken by `a`, yet this call returns OK: the refusal arrives later as an
    // event. An unknown host name, tried at the end, fails at once.
    ASSERT_EQ(b.create_client(h.net, "host"), OK);
    h.run(100);
    EXPECT_EQ(h.of(&b, Event::CONNECTION_FAILED).size(), 1u);
    EXPECT_EQ(b.get_connection_status(), MultiplayerPeer::CONNECTION_DISCONNECTED);

    server.disconnect_peer(a.get_unique_id(), true);
    h.run(100);
    // The server gets the event too, although it ended the connection itself.
    ASSERT_EQ(h.of(&server, Event::PEER_DISCONNECTED).size(), 1u);
    EXPECT_EQ(h.of(&a, Event::PEER_DISCONNECTED).size(), 1u);
    EXPECT_EQ(a.get_connection_status(), MultiplayerPeer::CONNECTION_DISCONNECTED);
    EXPECT_EQ(InProcessMultiplayerPeer().create_client(h.net, "nobody"), ERR_CANT_CONNECT);
}

}  // namespace
