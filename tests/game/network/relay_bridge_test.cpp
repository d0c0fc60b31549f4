/*
 * Runs one relay bridge in a scene tree against an in-process fake relay, with real UDP sockets in
 * place of the session's client and server and a clock the tests move by hand. A test opens the
 * bridge with a ticket issued by the fake relay, steps frames, then compares what the relay heard,
 * what the local sockets received and which signals were recorded. A frame updates the bridge
 * before the relay answers, so an answer takes effect one frame later, and the expected times
 * below count on that. The name lookup test also waits in real time.
 */
#include "game/network/relay_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/core/clock.h"
#include "engine/scene/scene_tree.h"
#include "tests/game/network/fake_relay.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/warning_capture.h"

namespace {

const String SESSION = "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e10";
const String HOST = "11111111-2222-4333-8444-555555555555";
const String GUEST = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
// Five members, one more than a host routes at once, so that the last can run into the limit.
const String MEMBERS[] = {"aaaaaaaa-0000-4000-8000-000000000001", "aaaaaaaa-0000-4000-8000-000000000002",
                          "aaaaaaaa-0000-4000-8000-000000000003", "aaaaaaaa-0000-4000-8000-000000000004",
                          "aaaaaaaa-0000-4000-8000-000000000005"};

PackedByteArray bytes(const String& text) {
    return PackedByteArray(text.begin(), text.end());
}

// Takes up to 64 waiting datagrams off the socket, so a later call shows just what has come in
// since. Expected lists rely on this: once "under the old ticket" has been read, the next list
// holds "fresh" alone.
std::vector<String> texts(PacketPeerUDP& socket) {
    std::vector<PacketPeerUDP::Datagram> in;
    socket.receive(in, 64);
    std::vector<String> out;
    for (auto& d : in) out.emplace_back(d.data.begin(), d.data.end());
    return out;
}

class RelayBridgeTest : public testing::Test {
protected:
    void SetUp() override {
        // The clock counts microseconds. The tests depend on the time that passes after this
        // start, not on the start value itself.
        Clock::use_manual(50'000'000);
        // The recorder listens before the bridge enters the tree, so a signal sent from its very
        // first update on would be seen.
        recorder.watch(bridge->registered, "registered");
        recorder.watch(bridge->stalled, "stalled");
        recorder.watch(bridge->failed, "failed");
        tree.get_root()->add_child(bridge);
        tree.set_pause(true);  // the relay keeps being served behind a paused game
    }

    // One frame `ms` after the last: the bridge's update, then the relay answers what it heard.
    void frame(int64_t ms = 100) {
        // The clock moves first, so the update already sees the new time. The relay is pumped
        // last, so its answer waits in the socket until the next frame.
        Clock::advance_manual(static_cast<uint64_t>(ms) * 1000);
        // The step given to the tree stays 1/60 s however far the clock moved. The bridge's timers
        // must therefore follow Clock: twelve frames of 100 ms add up to 0.2 s of steps but to
        // 1200 ms of clock, and the registrations match the latter.
        tree.advance(1.0 / 60);
        relay.pump();
    }
    void frames(int64_t total_ms, int64_t step_ms = 100) {
        // The total is rounded up to whole steps: 250 ms in steps of 100 runs three frames and
        // passes 300 ms.
        for (int64_t t = 0; t < total_ms; t += step_ms) frame(step_ms);
    }

    // Opens the bridge as `member` (the host or a guest) and lets the relay acknowledge it.
    void open_as(const String& member, int target_port = 0) {
        ticket = relay.issue(SESSION, member, HOST);
        // A failed ASSERT in a helper leaves the helper but not the test that called it, so the
        // first failure reported is the one to look at.
        ASSERT_EQ(bridge->open(ticket, target_port), OK);
        // The first frame sends the registration and lets the relay answer, the second reads the
        // answer. Both pass zero time, so ages counted from opening still start at zero when the
        // test goes on.
        frame(0);
        frame(0);
        ASSERT_TRUE(bridge->acknowledged);
    }
    // A session client on a guest, connected to the bridge's loopback socket.
    void connect_client() {
        // This needs an open bridge, for the port is read from its bound socket. Nothing is sent
        // yet, so the bridge does not know the client until its first datagram.
        ASSERT_EQ(client.connect_to_host("127.0.0.1", bridge->local.get_local_port()), OK);
    }
    // What the relay heard as data from `member`, as text after the 16 id bytes, and to whom.
    std::vector<std::pair<String, String>> data_heard(const String& member) {
        std::vector<std::pair<String, String>> out;
        // Entries keep the order in which the relay heard them and build up over the whole test,
        // so sent[1] is the second data datagram since the start.
        for (const FakeRelay::Heard& h : relay.heard)
            if (h.member == member && h.kind == 1)
                out.emplace_back(RelayWire::uuid_text(h.payload.data(), 16),
                                 String(h.payload.begin() + 16, h.payload.end()));
        return out;
    }

    SceneTree tree;
    // Handed to the tree in SetUp and not deleted by the fixture. The tree is declared first and
    // so destroyed last, after the recorder and the sockets.
    RelayBridge* bridge = new RelayBridge();
    FakeRelay relay;
    Dictionary ticket;
    PacketPeerUDP client;  // a guest's session client
    PacketPeerUDP server;  // a host's session server
    SignalRecorder recorder;
};

}  // namespace

// Registrations leave at 100, 500, 900 and 1300 ms, then at 1700 ms, the first one the relay
// answers. The bridge reads that answer at 1800 ms, signals it, and sends its first keepalive at
// 1900 ms.
TEST_F(RelayBridgeTest, RegistersEvery400MillisecondsUntilTheRelayAnswersThenKeepsAlive) {
    relay.answer_registrations = false;
    ticket = relay.issue(SESSION, GUEST, HOST);
    ASSERT_EQ(bridge->open(ticket, 0), OK);
    EXPECT_FALSE(bridge->hosting);
    EXPECT_GT(bridge->local.get_local_port(), 0);
    frames(1200);  // registrations at 100, 500, 900 ms
    EXPECT_EQ(relay.count(GUEST, 0), 3);
    frame(100);
    EXPECT_EQ(relay.count(GUEST, 0), 4);
    for (const FakeRelay::Heard& h : relay.heard)
        EXPECT_EQ(h.ticket, ticket.get(Variant("ticket")).to_string());
    EXPECT_TRUE(recorder.entries.empty());

    relay.answer_registrations = true;
    frames(400);
    EXPECT_EQ(relay.count(GUEST, 0), 5);
    frame(100);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"registered"});
    EXPECT_TRUE(bridge->acknowledged);
    EXPECT_FALSE(bridge->registering);
    EXPECT_EQ(relay.count(GUEST, 2), 0);
    frame(100);
    EXPECT_EQ(relay.count(GUEST, 2), 1);  // the first keepalive at the first update after it
    // A later acknowledgement signals nothing; keepalives follow every 10 s, registrations stop.
    relay.send(GUEST, 3);
    // This runs from 1900 to 11900 ms, exactly one keepalive interval, so the count goes from one
    // to two.
    frames(10000);
    EXPECT_EQ(recorder.count("registered"), 1u);
    EXPECT_EQ(relay.count(GUEST, 2), 2);
    EXPECT_EQ(relay.count(GUEST, 0), 5);
}

TEST_F(RelayBridgeTest, FailsWhenTheFirstRegistrationGoesUnanswered) {
    relay.answer_registrations = false;
    ASSERT_EQ(bridge->open(relay.issue(SESSION, GUEST, HOST), 0), OK);
    // The clock reaches 10000 ms after opening without a failure. The next update, at 10100 ms,
    // reports it, 10 s after the first registration left at 100 ms.
    frames(10000);
    EXPECT_TRUE(recorder.entries.empty());
    frame(100);
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(
        recorder.entries[0],
        (SignalRecorder::Entry{"failed", {Variant("Could not reach the online relay. Please try again.")}}));
    // Failing also gives up the ticket, so an empty bundle tells a failed bridge from an open one.
    EXPECT_TRUE(bridge->bundle().empty());
    const size_t heard = relay.heard.size();
    frames(1000);
    EXPECT_EQ(relay.heard.size(), heard);  // a failed bridge sends nothing more
    EXPECT_EQ(recorder.entries.size(), 1u);
}

TEST_F(RelayBridgeTest, GivesUpATicket85SecondsAfterReceivingIt) {
    open_as(GUEST);
    // The updates end at 84.8 s, just short of the limit, and the two that follow pass it at 85.2
    // s. Opening took no clock time, so these figures are the ticket's age.
    frames(84800, 200);
    EXPECT_TRUE(recorder.count("failed") == 0);
    frames(400, 200);
    EXPECT_EQ(recorder.entries.back(),
              (SignalRecorder::Entry{"failed",
                                     {Variant("The online connection was lost. Please rejoin the room.")}}));
    EXPECT_EQ(recorder.count("failed"), 1u);
}

TEST_F(RelayBridgeTest, RenewsWithoutABreakAndDropsARenewalTheRelayNeverAnswers) {
    ASSERT_EQ(server.bind(0, "127.0.0.1"), OK);
    open_as(HOST, server.get_local_port());
    // Fetched before a second ticket is issued, since the stale datagram further down has to be
    // sealed with the first ticket's keys.
    FakeRelay::Ticket* old_keys = relay.current(HOST);
    ASSERT_NE(old_keys, nullptr);

    relay.answer_registrations = false;
    Dictionary second = relay.issue(SESSION, HOST, HOST);
    ASSERT_EQ(bridge->renew(second), OK);
    EXPECT_TRUE(bridge->has_pending());
    frames(1000);
    // One registration from opening, then three for the renewal at 100, 500 and 900 ms. A renewal
    // keeps the same 400 ms pace as a first ticket.
    EXPECT_EQ(relay.count(HOST, 0), 1 + 3);
    // The old ticket carries the traffic meanwhile.
    relay.send_data(HOST, MEMBERS[0], bytes("under the old ticket"));
    frame(0);
    EXPECT_EQ(texts(server), std::vector<String>{"under the old ticket"});

    relay.answer_registrations = true;
    // The renewal's next registration falls at 1300 ms and is answered there, and the update at
    // 1400 ms takes the new ticket over. A second "registered" is not signalled, because the
    // session was never interrupted.
    frames(400);
    frame(0);
    EXPECT_FALSE(bridge->has_pending());
    EXPECT_FALSE(bridge->registering);
    EXPECT_EQ(bridge->bundle(), second);
    EXPECT_EQ(recorder.count("registered"), 1u);
    // From the first datagram under the new ticket on, the old one opens nothing.
    PackedByteArray payload = RelayWire::uuid_bytes(MEMBERS[0]);
    PackedByteArray stale = bytes("stale");
    payload.insert(payload.end(), stale.begin(), stale.end());
    // The stale datagram is sent ahead of the fresh one and both are read in the same update. It
    // is refused all the same, so the old keys must already be out of use by then.
    relay.send_raw(HOST, FakeRelay::seal_with(*old_keys, 1, payload));
    relay.send_data(HOST, MEMBERS[0], bytes("fresh"));
    frame(0);
    EXPECT_EQ(texts(server), std::vector<String>{"fresh"});

    // A renewal that is never answered changes nothing, and the current ticket lives out its own life.
    relay.answer_registrations = false;
    Dictionary third = relay.issue(SESSION, HOST, HOST);
    ASSERT_EQ(bridge->renew(third), OK);
    // The third ticket gets the same 10 s as a first one, but running out of time here drops the
    // renewal without "failed", as the second ticket still works.
    frames(10000);
    EXPECT_TRUE(bridge->has_pending());
    frame(100);
    EXPECT_FALSE(bridge->has_pending());
    EXPECT_FALSE(bridge->registering);
    EXPECT_EQ(bridge->bundle(), second);
    relay.send_data(HOST, MEMBERS[0], bytes("still here"));
    frame(0);
    EXPECT_EQ(texts(server), std::vector<String>{"still here"});
    EXPECT_EQ(recorder.count("failed"), 0u);
    // The steps since the second ticket came in add up to 1000 + 400 + 10000 + 100 + 73600 = 85100
    // ms. Its age counts from renew(), not from the relay's answer 1400 ms later, which would put
    // the end at 86400 ms.
    frames(73600, 200);  // to 100 ms past the second ticket's 85 s
    EXPECT_EQ(recorder.count("failed"), 1u);
    EXPECT_EQ(recorder.entries.back().args[0],
              Variant("The online connection was lost. Please rejoin the room."));
}

TEST_F(RelayBridgeTest, IgnoresARenewalWithATicketThatCannotBeRead) {
    open_as(GUEST);
    Dictionary bad = relay.issue(SESSION, GUEST, HOST);
    WarningCapture warnings;
    // std::pair deduces const char* for both members, so literals of different lengths still make
    // one list type.
    for (auto [field, value] :
         {std::pair{"sessionId", "5f0c2a1e-9b7d-4c3e-8a61"}, std::pair{"sessionKey", "no$key"}}) {
        SCOPED_TRACE(field);
        Dictionary t = bad;
        t[Variant(field)] = Variant(String(value));
        // The ticket must be read in full before anything changes: a refused renewal leaves no
        // pending ticket, no registration under way and the current bundle as it was.
        EXPECT_EQ(bridge->renew(t), ERR_INVALID_DATA);
        EXPECT_FALSE(bridge->has_pending());
        EXPECT_FALSE(bridge->registering);
        EXPECT_EQ(bridge->bundle(), ticket);
    }
    EXPECT_EQ(warnings.lines().size(), 2u);
    // And a first ticket of that kind opens nothing at all.
    RelayBridge* other = new RelayBridge();
    tree.get_root()->add_child(other);
    Dictionary t = bad;
    t[Variant("sessionId")] = Variant(String("5f0c2a1e9b7d4c3e8a610d2f4b6c8e10"));
    EXPECT_NE(other->open(t, 0), OK);
    EXPECT_TRUE(other->bundle().empty());
    // The refusal comes without a local socket left bound, so no session client could connect to a
    // bridge that has no ticket.
    EXPECT_FALSE(other->local.is_bound());
}

TEST_F(RelayBridgeTest, AHostRoutesFourMembersAndDropsAFifthUntilOneLeaves) {
    ASSERT_EQ(server.bind(0, "127.0.0.1"), OK);
    open_as(HOST, server.get_local_port());
    EXPECT_TRUE(bridge->hosting);
    for (const String& m : MEMBERS) relay.send_data(HOST, m, bytes("hello from " + m));
    frame(0);
    std::vector<PacketPeerUDP::Datagram> in;
    server.receive(in, 64);
    ASSERT_EQ(in.size(), 4u);
    std::set<int> ports;
    for (auto& d : in) ports.insert(d.port);
    EXPECT_EQ(ports.size(), 4u);  // each member is a peer of its own to the session server
    EXPECT_FALSE(bridge->has_route(MEMBERS[4]));

    // The server answers each member's port; the bridge addresses it to that member at once.
    for (auto& d : in) {
        // "hello from " is 11 characters long, so what follows is the member's id. Sending it back
        // to the port it came from shows that each local port leads to its own member and no
        // other.
        EXPECT_EQ(server.set_dest_address("127.0.0.1", d.port), OK);
        EXPECT_EQ(server.put_packet(bytes("answer to " + String(d.data.begin() + 11, d.data.end()))), OK);
    }
    // Called directly, so the answers go out without another update and without the clock moving.
    bridge->_forward();
    relay.pump();
    auto sent = data_heard(HOST);
    ASSERT_EQ(sent.size(), 4u);
    for (auto& [to, text] : sent) EXPECT_EQ(text, "answer to " + to);

    // The list leaves out MEMBERS[3], whose route is dropped. That frees the fourth place, which
    // the fifth member takes with its next datagram.
    bridge->sync_members({HOST, MEMBERS[0], MEMBERS[1], MEMBERS[2]});
    EXPECT_EQ(bridge->route_count(), 3u);
    relay.send_data(HOST, MEMBERS[4], bytes("fifth"));
    frame(0);
    EXPECT_EQ(texts(server), std::vector<String>{"fifth"});
    EXPECT_TRUE(bridge->has_route(MEMBERS[4]));
}

TEST_F(RelayBridgeTest, AGuestTalksOnlyWithItsOwnClientAndTheHost) {
    open_as(GUEST);
    relay.send_data(GUEST, HOST, bytes("too early"));
    frame(0);
    connect_client();
    EXPECT_TRUE(texts(client).empty());  // nowhere to deliver it before the client spoke

    // The first local datagram fixes which port the bridge serves. From here on the host's data
    // goes to that port, and other local senders are ignored.
    EXPECT_EQ(client.put_packet(bytes("join")), OK);
    frame(0);
    EXPECT_EQ(data_heard(GUEST), (std::vector<std::pair<String, String>>{{HOST, "join"}}));
    EXPECT_EQ(bridge->guest_port, client.get_local_port());
    relay.send_data(GUEST, HOST, bytes("welcome"));
    relay.send_data(GUEST, MEMBERS[0], bytes("from a stranger"));
    frame(0);
    EXPECT_EQ(texts(client), std::vector<String>{"welcome"});

    // A second local sender, an empty datagram and one over the largest carried are dropped.
    PacketPeerUDP intruder;
    ASSERT_EQ(intruder.connect_to_host("127.0.0.1", bridge->local.get_local_port()), OK);
    EXPECT_EQ(intruder.put_packet(bytes("intruder")), OK);
    EXPECT_EQ(client.put_packet(PackedByteArray()), OK);
    EXPECT_EQ(client.put_packet(PackedByteArray(RelayBridge::MAX_PAYLOAD + 1, 'x')), OK);
    EXPECT_EQ(client.put_packet(PackedByteArray(RelayBridge::MAX_PAYLOAD, 'y')), OK);
    frame(0);
    auto sent = data_heard(GUEST);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].second, String(RelayBridge::MAX_PAYLOAD, 'y'));
    // The 73 bytes are the 57 of an empty datagram plus the 16 of the id that goes before the
    // payload.
    EXPECT_EQ(relay.heard.back().size, 73u + RelayBridge::MAX_PAYLOAD);

    // Exactly 16 bytes name a sender but carry nothing: heard, not delivered.
    relay.send(GUEST, 1, RelayWire::uuid_bytes(HOST));
    frame(0);
    EXPECT_TRUE(texts(client).empty());
}

TEST_F(RelayBridgeTest, AGuestSendsNothingBeforeTheAcknowledgement) {
    relay.answer_registrations = false;
    ASSERT_EQ(bridge->open(relay.issue(SESSION, GUEST, HOST), 0), OK);
    connect_client();
    EXPECT_EQ(client.put_packet(bytes("join")), OK);
    frames(500);
    EXPECT_TRUE(data_heard(GUEST).empty());
    // The total equals the number of registrations, so neither data nor keepalives went out.
    EXPECT_EQ(relay.heard.size(), static_cast<size_t>(relay.count(GUEST, 0)));
}

TEST_F(RelayBridgeTest, ReportsAStallOnlyWhileTalkingAndNotMoreThanEverySixSeconds) {
    // The relay heard last at the acknowledgement; the guest does not talk yet.
    open_as(GUEST);
    frames(7000);
    EXPECT_EQ(recorder.count("stalled"), 0u);
    connect_client();
    EXPECT_EQ(client.put_packet(bytes("join")), OK);
    // The relay was last heard at 0 ms, so at 7100 ms the 6 s are long over and the stall is
    // reported in the same update in which the guest starts to talk. The one "join" counts as
    // talking for the rest of the test.
    frame(100);
    EXPECT_EQ(recorder.count("stalled"), 1u);
    frames(5900);
    EXPECT_EQ(recorder.count("stalled"), 1u);
    // The first report came at 7100 ms, so the next is due at 13100 ms: none at 13000 ms, one
    // here.
    frame(100);
    EXPECT_EQ(recorder.count("stalled"), 2u);

    // A datagram of only a sender id is still the relay heard: the next stall waits 6 s from it.
    relay.send(GUEST, 1, RelayWire::uuid_bytes(HOST));
    // The datagram is read at 13200 ms, which makes the next stall due at 19200 ms. These frames
    // end at 19000 ms, and the 200 ms after them reach it.
    frames(5900);
    EXPECT_EQ(recorder.count("stalled"), 2u);
    frame(200);
    EXPECT_EQ(recorder.count("stalled"), 3u);

    // While a renewal registers, stall watching pauses.
    relay.answer_registrations = false;
    ASSERT_EQ(bridge->renew(relay.issue(SESSION, GUEST, HOST)), OK);
    // Without the pause a stall would be due after 6 s. The 9 s also stay below the 10 s after
    // which an unanswered renewal is dropped, so the renewal is under way throughout.
    frames(9000);
    EXPECT_EQ(recorder.count("stalled"), 3u);
}

TEST_F(RelayBridgeTest, AHostWithoutRoutesReportsNoStall) {
    ASSERT_EQ(server.bind(0, "127.0.0.1"), OK);
    open_as(HOST, server.get_local_port());
    // More than three times the 6 s limit passes. With no member's data there is no route, and a
    // host without routes does not count as talking.
    frames(20000, 500);
    EXPECT_EQ(recorder.count("stalled"), 0u);
}

TEST_F(RelayBridgeTest, LooksUpARelayNameWithoutHoldingTheFrame) {
    struct Row {
        const char* host;
        bool reached;
    };
    // "localhost" resolves on the machine itself, while names under ".invalid" are reserved and
    // never resolve.
    for (const Row& r : {Row{"localhost", true}, Row{"relay.invalid", false}}) {
        SCOPED_TRACE(r.host);
        RelayBridge* b = new RelayBridge();
        SignalRecorder seen;
        seen.watch(b->registered, "registered");
        seen.watch(b->failed, "failed");
        tree.get_root()->add_child(b);
        Dictionary t = relay.issue(SESSION, GUEST, HOST);
        Dictionary where = t.get(Variant("relay")).get_if<Dictionary>()
                               ? *t.get(Variant("relay")).get_if<Dictionary>()
                               : Dictionary();
        where[Variant("host")] = Variant(String(r.host));
        t[Variant("relay")] = Variant(where);
        ASSERT_EQ(b->open(t, 0), OK);
        // The lookup takes real time, so the loop waits by the steady clock. At 2 ms or more a
        // turn, 5 s allow at most 2500 frames of 1 ms, and those 2.5 s of manual time are too
        // short for the 10 s registration limit to cause the failure.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (seen.entries.empty() && std::chrono::steady_clock::now() < end) {
            frame(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(seen.entries.size(), 1u);
        if (r.reached)
            EXPECT_EQ(seen.entries[0].name, "registered");
        else
            EXPECT_EQ(
                seen.entries[0],
                (SignalRecorder::Entry{"failed", {Variant("Could not open the online relay connection.")}}));
        // The extra frame lets the tree handle the queued release before `seen`, which watches
        // this bridge's signals, goes out of scope.
        b->queue_free();
        frame(0);
    }
}

TEST_F(RelayBridgeTest, DropsWhatCannotBeSealedAndWarnsOnce) {
    relay.answer_registrations = false;
    Dictionary t = relay.issue(SESSION, GUEST, HOST);
    t[Variant("ticket")] = Variant(String("t\xc3\xa9l\xc3\xa9"));  // not ASCII
    WarningCapture warnings;
    ASSERT_EQ(bridge->open(t, 0), OK);
    frames(2000);
    EXPECT_EQ(relay.heard.size(), 0u);
    // Zero refusals as well as zero heard: nothing reached the relay, not even a datagram it would
    // have turned away.
    EXPECT_EQ(relay.refused, 0);
    // Registrations fall due at 100, 500, 900, 1300 and 1700 ms, yet the five attempts leave a
    // single warning.
    ASSERT_EQ(warnings.lines().size(), 1u);
    // The warning must not repeat the ticket's text, so its first letters are searched for and
    // must be absent.
    EXPECT_EQ(warnings.lines()[0].find("t\xc3\xa9l"), String::npos);
}
