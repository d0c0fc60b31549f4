/*
 * Tests the layer that runs named calls between peers, from registration and sending to decoding,
 * sender checks and argument counts. Session joins a host and a client over the in-process network
 * and moves both along on a manual clock; the ENet test uses real sockets and real time instead.
 * Calls leave through `rpc` or `rpc_id`, and the receiving handlers run while their side is
 * polled. Hand-made packets are put straight on the peer, which gets them past the sender's own
 * checks.
 */
#include "engine/net/multiplayer_api.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/variant_codec.h"
#include "engine/net/enet_multiplayer_peer.h"
#include "engine/net/in_process_multiplayer_peer.h"
#include "engine/net/remote_call_packet.h"
#include "tests/support/warning_capture.h"

namespace {

using RemoteCall = MultiplayerAPI::RemoteCall;

// A host and one client over the in-process network, each with its own call layer.
struct Session {
    std::shared_ptr<InProcessNetwork> net = std::make_shared<InProcessNetwork>(7);
    std::shared_ptr<InProcessMultiplayerPeer> host_peer = std::make_shared<InProcessMultiplayerPeer>();
    std::shared_ptr<InProcessMultiplayerPeer> client_peer = std::make_shared<InProcessMultiplayerPeer>();
    MultiplayerAPI host, client;
    std::vector<std::pair<std::string, int64_t>> heard;  // (where and what, sender)

    Session() {
        Clock::use_manual(1'000'000);
        EXPECT_EQ(host_peer->create_server(net, "host", 4, 4), OK);
        EXPECT_EQ(client_peer->create_client(net, "host", 4), OK);
        host.set_multiplayer_peer(host_peer);
        client.set_multiplayer_peer(client_peer);
        for (MultiplayerAPI* api : {&host, &client}) {
            std::string where = api == &host ? "host:" : "client:";
            // Makes a handler that notes which end ran it, the call and its sender. The sender is
            // read inside the handler because it is 0 again once the call is over. Handlers keep
            // `this` and a pointer to `host` or `client`, so a Session must stay where it was
            // built.
            auto note = [this, api, where](const char* what) {
                return [this, api, where, what](const Array&) {
                    heard.push_back({where + what, api->get_remote_sender_id()});
                };
            };
            EXPECT_EQ(api->register_call("_roster", {MultiplayerAPI::SENDER_HOST_ONLY}, note("_roster")), OK);
            EXPECT_EQ(api->register_call("_ready_request", {MultiplayerAPI::SENDER_ANY_PEER},
                                         note("_ready_request")),
                      OK);
            RemoteCall ping{MultiplayerAPI::SENDER_HOST_ONLY};
            ping.call_local = true;
            EXPECT_EQ(api->register_call("_ping", ping, note("_ping")), OK);
        }
        // Lets the connection come about first, so that tests start with both ends joined.
        run(50);
    }
    void run(int ms) {
        for (int t = 0; t < ms; t += 5) {
            Clock::advance_manual(5000);
            host.poll();
            client.poll();
        }
    }
};

TEST(MultiplayerAPI, ClientCountsAsConnectedOnceItKnowsItsId) {
    Session s;
    EXPECT_TRUE(s.host.is_server());
    EXPECT_FALSE(s.client.is_server());
    // Id 1 belongs to the host, so a client's id is 2 or more.
    EXPECT_GE(s.client.get_unique_id(), 2);
    EXPECT_EQ(s.host.get_peers(), std::vector<int64_t>{s.client.get_unique_id()});
    EXPECT_EQ(s.client.get_peers(), std::vector<int64_t>{1});
}

TEST(MultiplayerAPI, RunsCallsWithTheSenderAndRefusesHostCallsFromClients) {
    Session s;
    const int64_t client_id = s.client.get_unique_id();
    ASSERT_EQ(s.client.rpc_id(1, "_ready_request"), OK);
    ASSERT_EQ(s.host.rpc_id(client_id, "_roster"), OK);
    s.run(20);
    // Capturing starts after the two permitted calls have been delivered, so the list below holds
    // what the refused one caused.
    WarningCapture warnings;
    ASSERT_EQ(s.client.rpc_id(1, "_roster"), OK);  // sending is allowed; the host refuses it
    s.run(20);
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{fmt::format(
                                    "Refused the host's call \"_roster\" from peer {}.", client_id)});
    // Within a step `run` polls the host before the client, which fits the order expected here.
    // The refused `_roster` leaves no "host:_roster" entry.
    std::vector<std::pair<std::string, int64_t>> want{{"host:_ready_request", client_id},
                                                      {"client:_roster", 1}};
    EXPECT_EQ(s.heard, want);
    // Outside a handler there is no sender, which reads as 0.
    EXPECT_EQ(s.host.get_remote_sender_id(), 0);
}

TEST(MultiplayerAPI, ALocalCallRunsHereAsWellAsOnEveryPeer) {
    Session s;
    ASSERT_EQ(s.host.rpc("_ping"), OK);
    // No time has been run yet, so the local call took place inside `rpc` itself, with the host's
    // own id 1 as sender.
    EXPECT_EQ(s.heard, (std::vector<std::pair<std::string, int64_t>>{{"host:_ping", 1}}));
    s.run(20);
    EXPECT_EQ(s.heard.back(), (std::pair<std::string, int64_t>{"client:_ping", 1}));
    // A call that does not run locally cannot be addressed to this peer.
    EXPECT_EQ(s.host.rpc_id(1, "_roster"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(s.host.rpc("_missing"), ERR_METHOD_NOT_FOUND);
}

TEST(MultiplayerAPI, HostilePacketsAreDroppedWithAWarning) {
    Session s;
    // A packet is a tag byte, a byte with the name's length, the name, then the encoded argument
    // array. The variants below each spoil one part: the tag, the length (200 for a name of 14
    // characters) or a character of the name.
    PackedByteArray good;
    ASSERT_EQ(RemoteCallPacket::encode("_ready_request", Array(), good), OK);
    PackedByteArray wrong_tag = good;
    wrong_tag[0] ^= 0xFF;
    PackedByteArray long_name = good;
    long_name[1] = 200;
    PackedByteArray bad_char = good;
    bad_char[3] = '\n';
    PackedByteArray unknown;
    ASSERT_EQ(RemoteCallPacket::encode("_nobody_listens", Array(), unknown), OK);
    std::vector<PackedByteArray> hostile{{},     {RemoteCallPacket::TAG_CALL}, wrong_tag, long_name, bad_char,
                                         unknown};
    // Adds each shorter beginning of the valid packet, from no bytes at all to one byte missing.
    for (size_t cut = 0; cut < good.size(); ++cut) hostile.emplace_back(good.begin(), good.begin() + cut);
    PackedByteArray trailing = good;
    // One spare byte after a complete packet must keep the handler from running as well.
    trailing.push_back(0);
    hostile.push_back(trailing);

    WarningCapture warnings;
    for (const PackedByteArray& bytes : hostile)
        ASSERT_EQ(s.client_peer->put_packet(1, bytes.data(), bytes.size(), 0,
                                            MultiplayerPeer::TRANSFER_MODE_RELIABLE),
                  OK);
    s.run(30);
    EXPECT_TRUE(s.heard.empty());
    // Each kind of fault is told once per peer, however often the peer repeats it.
    const int64_t id = s.client.get_unique_id();
    // The empty packet was sent first, so the single warning for malformed calls names 0 bytes;
    // the malformed ones after it add no line.
    EXPECT_EQ(warnings.lines(),
              (std::vector<std::string>{
                  fmt::format("Dropped a malformed remote call of 0 bytes from peer {}.", id),
                  fmt::format("Dropped an unknown remote call \"_nobody_listens\" from peer {}.", id)}));
    for (size_t i = 0; i + 1 < hostile.size(); ++i) {
        // This packet is well formed and would decode; it is dropped later, because nobody
        // registered that name.
        if (hostile[i] == unknown) continue;
        SCOPED_TRACE(i);
        String name;
        Array args;
        EXPECT_EQ(RemoteCallPacket::decode(hostile[i].data(), hostile[i].size(), name, args),
                  ERR_INVALID_DATA);
    }
}

TEST(MultiplayerAPI, AHandlerGoesWithItsOwner) {
    MultiplayerAPI api;  // offline: this peer is the host
    int runs = 0;
    RemoteCall local;
    local.call_local = true;
    {
        // Passing `&owner` ties the registration to this object. When the block ends and `owner`
        // is destroyed the name is unknown again, so the handler cannot run with its owner gone.
        Object owner;
        ASSERT_EQ(api.register_call(
                      "_launch", local, [&](const Array&) { ++runs; }, &owner),
                  OK);
        EXPECT_EQ(api.rpc("_launch"), OK);
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(api.rpc("_launch"), ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(runs, 1);
    // A space in the name is enough for registration to be refused.
    EXPECT_EQ(api.register_call("bad name", local, [](const Array&) {}), ERR_INVALID_PARAMETER);
}

TEST(MultiplayerAPI, CallsTravelOverRealENetOnLoopback) {
    auto server = std::make_shared<ENetMultiplayerPeer>();
    auto peer = std::make_shared<ENetMultiplayerPeer>();
    // Port 0 lets the system choose a free one, which the client then learns from
    // `get_bound_port`.
    ASSERT_EQ(server->create_server(0, "127.0.0.1", 4, 4), OK);
    ASSERT_EQ(peer->create_client("127.0.0.1", server->get_bound_port(), 4), OK);
    MultiplayerAPI host, client;
    host.set_multiplayer_peer(server);
    client.set_multiplayer_peer(peer);
    // Zero stands for "not yet", which works because peer ids start at 1.
    int64_t joined = 0, left = 0, sender = 0;
    bool connected = false;
    host.peer_connected.connect([&](int64_t id) { joined = id; });
    host.peer_disconnected.connect([&](int64_t id) { left = id; });
    client.connected_to_server.connect([&] { connected = true; });
    EXPECT_EQ(host.register_call("_loaded", {MultiplayerAPI::SENDER_ANY_PEER},
                                 [&](const Array&) { sender = host.get_remote_sender_id(); }),
              OK);
    // Both ends know every call: the sender reads how it travels from the same registration.
    EXPECT_EQ(client.register_call("_loaded", {MultiplayerAPI::SENDER_ANY_PEER}, [](const Array&) {}), OK);
    // Real sockets need real time, so this polls both ends until the condition holds or 3 seconds
    // pass. The condition is tested once more at the end, so success on the last poll still
    // counts.
    auto pump = [&](const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < end) {
            host.poll();
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    // Waits for both sides, since one end may learn of the connection before the other.
    ASSERT_TRUE(pump([&] { return connected && joined != 0; }));
    EXPECT_EQ(joined, client.get_unique_id());
    ASSERT_EQ(client.rpc_id(1, "_loaded"), OK);
    ASSERT_TRUE(pump([&] { return sender != 0; }));
    EXPECT_EQ(sender, joined);
    // The client leaves by dropping peer 1, the host, which then has to report the client's id as
    // gone.
    peer->disconnect_peer(1);
    ASSERT_TRUE(pump([&] { return left != 0; }));
    EXPECT_EQ(left, joined);
}

TEST(MultiplayerAPI, ArgumentsKeepTheirKindsAndWrongCountsAreDropped) {
    Session s;
    Array got;
    RemoteCall command{MultiplayerAPI::SENDER_ANY_PEER};
    command.channel = 2;
    command.min_args = 1;
    command.max_args = 2;
    for (MultiplayerAPI* api : {&s.host, &s.client})
        EXPECT_EQ(api->register_call("_command", command, [&got](const Array& args) { got = args; }), OK);
    // Two arguments, the most this call takes. The inner array puts 2 beside 2.0 and holds a
    // StringName, so that kinds which are easily mixed up travel together.
    Array args{String("build"),
               Array{StringName("fence"), Vector2(10.5f, -3.0f), 2, 2.0, true, Color(1, 0, 0, 1)}};
    ASSERT_EQ(s.client.rpc_id(1, "_command", args), OK);
    s.run(20);
    // An assertion and not an expectation, because the lines below index into `got` and follow a
    // pointer from it.
    ASSERT_EQ(got, args);
    const Array& inner = *got[1].get_if<Array>();
    // Kinds are checked apart from values, so a StringName turned String or an INT turned FLOAT
    // cannot slip through.
    EXPECT_EQ(inner[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(inner[2].get_type(), Variant::INT);
    EXPECT_EQ(inner[3].get_type(), Variant::FLOAT);

    // The sender's own layer refuses a wrong count; a peer that sends one anyway is not heard.
    EXPECT_EQ(s.client.rpc_id(1, "_command", Array()), ERR_INVALID_PARAMETER);
    PackedByteArray three;
    ASSERT_EQ(RemoteCallPacket::encode("_command", Array{1, 2, 3}, three), OK);
    // Emptied so that `got` still being empty afterwards proves the handler did not run.
    got.clear();
    WarningCapture warnings;
    ASSERT_EQ(
        s.client_peer->put_packet(1, three.data(), three.size(), 2, MultiplayerPeer::TRANSFER_MODE_RELIABLE),
        OK);
    s.run(20);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{fmt::format(
                                    "Dropped the remote call \"_command\" from peer {}: 3 arguments.",
                                    s.client.get_unique_id())});
}

TEST(MultiplayerAPI, ArgumentBytesThatLieAboutTheirSizeAreRefused) {
    PackedByteArray good;
    ASSERT_EQ(RemoteCallPacket::encode("_roster", Array{Dictionary{{1, String("Ash")}}}, good), OK);
    String name;
    Array args;
    ASSERT_EQ(RemoteCallPacket::decode(good.data(), good.size(), name, args), OK);
    // Each packet cut short must fail, whether the cut falls in the tag, the name or the nested
    // dictionary.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(RemoteCallPacket::decode(good.data(), cut, name, args), ERR_INVALID_DATA);
    }
    // After the name: an array that claims four billion items, and one value that is not an array.
    const size_t at = 2 + good[1];
    // "_roster" has 7 characters, so `at` is 9, the first byte of the arguments. That byte is kept
    // as the mark of an array, and the four 0xFF bytes after it give a count of 4294967295 with no
    // items following.
    PackedByteArray huge(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at));
    huge.push_back(good[at]);
    for (int i = 0; i < 4; ++i) huge.push_back(0xFF);
    EXPECT_EQ(RemoteCallPacket::decode(huge.data(), huge.size(), name, args), ERR_INVALID_DATA);
    PackedByteArray not_a_list(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(at));
    // The value 7 is properly encoded, so what is refused here is its kind: the arguments have to
    // be an array.
    PackedByteArray seven = VariantCodec::encode(Variant(7));
    not_a_list.insert(not_a_list.end(), seven.begin(), seven.end());
    EXPECT_EQ(RemoteCallPacket::decode(not_a_list.data(), not_a_list.size(), name, args), ERR_INVALID_DATA);
}

TEST(MultiplayerAPI, ReliableCallsArriveOnceAndInOrderUnderLossLatencyAndReordering) {
    Session s;
    // Set after Session has connected, so the bad link affects the calls and not the joining.
    s.net->set_conditions({100, 40, 0.2, 0.1, 0.3});
    std::vector<int64_t> seen;
    RemoteCall command{MultiplayerAPI::SENDER_ANY_PEER};
    command.channel = 2;
    command.min_args = command.max_args = 1;
    for (MultiplayerAPI* api : {&s.host, &s.client})
        EXPECT_EQ(api->register_call("_command", command,
                                     [&seen](const Array& args) { seen.push_back(args[0].to_int()); }),
                  OK);
    std::vector<int64_t> sent;
    for (int64_t i = 0; i < 300; ++i) {
        ASSERT_EQ(s.client.rpc_id(1, "_command", Array{i}), OK);
        sent.push_back(i);
        // Calls leave 5 ms apart on a link with 100 ms of delay, so about twenty are under way at
        // a time and can overtake one another.
        s.run(5);
    }
    // Time for the last calls to arrive, including those that have to be sent again.
    s.run(5000);
    // Without real losses the equality below would say little about resending.
    EXPECT_GT(s.net->lost_count(), 50u);
    EXPECT_EQ(seen, sent);
}

}  // namespace
