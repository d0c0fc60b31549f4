#include "engine/net/multiplayer_api.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/clock.h"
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
        host_peer->create_server(net, "host", 4, 4);
        client_peer->create_client(net, "host", 4);
        host.set_multiplayer_peer(host_peer);
        client.set_multiplayer_peer(client_peer);
        for (MultiplayerAPI* api : {&host, &client}) {
            std::string where = api == &host ? "host:" : "client:";
            auto note = [this, api, where](const char* what) {
                return [this, api, where, what](const Array&) {
                    heard.push_back({where + what, api->get_remote_sender_id()});
                };
            };
            api->register_call("_roster", {MultiplayerAPI::SENDER_HOST_ONLY}, note("_roster"));
            api->register_call("_ready_request", {MultiplayerAPI::SENDER_ANY_PEER}, note("_ready_request"));
            RemoteCall ping{MultiplayerAPI::SENDER_HOST_ONLY};
            ping.call_local = true;
            api->register_call("_ping", ping, note("_ping"));
        }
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
    WarningCapture warnings;
    ASSERT_EQ(s.client.rpc_id(1, "_roster"), OK);  // sending is allowed; the host refuses it
    s.run(20);
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{fmt::format(
                                    "Refused the host's call \"_roster\" from peer {}.", client_id)});
    std::vector<std::pair<std::string, int64_t>> want{{"host:_ready_request", client_id},
                                                      {"client:_roster", 1}};
    EXPECT_EQ(s.heard, want);
    EXPECT_EQ(s.host.get_remote_sender_id(), 0);
}

TEST(MultiplayerAPI, ALocalCallRunsHereAsWellAsOnEveryPeer) {
    Session s;
    ASSERT_EQ(s.host.rpc("_ping"), OK);
    EXPECT_EQ(s.heard, (std::vector<std::pair<std::string, int64_t>>{{"host:_ping", 1}}));
    s.run(20);
    EXPECT_EQ(s.heard.back(), (std::pair<std::string, int64_t>{"client:_ping", 1}));
    // A call that does not run locally cannot be addressed to this peer.
    EXPECT_EQ(s.host.rpc_id(1, "_roster"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(s.host.rpc("_missing"), ERR_METHOD_NOT_FOUND);
}

TEST(MultiplayerAPI, HostilePacketsAreDroppedWithAWarning) {
    Session s;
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
    for (size_t cut = 0; cut < good.size(); ++cut) hostile.emplace_back(good.begin(), good.begin() + cut);
    PackedByteArray trailing = good;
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
    EXPECT_EQ(warnings.lines(),
              (std::vector<std::string>{
                  fmt::format("Dropped a malformed remote call of 0 bytes from peer {}.", id),
                  fmt::format("Dropped an unknown remote call \"_nobody_listens\" from peer {}.", id)}));
    for (size_t i = 0; i + 1 < hostile.size(); ++i) {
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
        Object owner;
        ASSERT_EQ(api.register_call(
                      "_launch", local, [&](const Array&) { ++runs; }, &owner),
                  OK);
        EXPECT_EQ(api.rpc("_launch"), OK);
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(api.rpc("_launch"), ERR_METHOD_NOT_FOUND);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(api.register_call("bad name", local, [](const Array&) {}), ERR_INVALID_PARAMETER);
}

TEST(MultiplayerAPI, CallsTravelOverRealENetOnLoopback) {
    auto server = std::make_shared<ENetMultiplayerPeer>();
    auto peer = std::make_shared<ENetMultiplayerPeer>();
    ASSERT_EQ(server->create_server(0, "127.0.0.1", 4, 4), OK);
    ASSERT_EQ(peer->create_client("127.0.0.1", server->get_bound_port(), 4), OK);
    MultiplayerAPI host, client;
    host.set_multiplayer_peer(server);
    client.set_multiplayer_peer(peer);
    int64_t joined = 0, left = 0, sender = 0;
    bool connected = false;
    host.peer_connected.connect([&](int64_t id) { joined = id; });
    host.peer_disconnected.connect([&](int64_t id) { left = id; });
    client.connected_to_server.connect([&] { connected = true; });
    host.register_call("_loaded", {MultiplayerAPI::SENDER_ANY_PEER},
                       [&](const Array&) { sender = host.get_remote_sender_id(); });
    // Both ends know every call: the sender reads how it travels from the same registration.
    client.register_call("_loaded", {MultiplayerAPI::SENDER_ANY_PEER}, [](const Array&) {});
    auto pump = [&](const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done() && std::chrono::steady_clock::now() < end) {
            host.poll();
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    ASSERT_TRUE(pump([&] { return connected && joined != 0; }));
    EXPECT_EQ(joined, client.get_unique_id());
    ASSERT_EQ(client.rpc_id(1, "_loaded"), OK);
    ASSERT_TRUE(pump([&] { return sender != 0; }));
    EXPECT_EQ(sender, joined);
    peer->disconnect_peer(1);
    ASSERT_TRUE(pump([&] { return left != 0; }));
    EXPECT_EQ(left, joined);
}

}  // namespace
