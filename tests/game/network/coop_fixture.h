#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/net/in_process_multiplayer_peer.h"
#include "engine/net/in_process_network.h"
#include "engine/net/multiplayer_api.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/world/world.h"
#include "tests/game/network/in_process_transport.h"

// The peers of a co-op game inside one test process. Each peer has a tree of its own with its own
// services (and, when asked, the world scene as its main scene), and every peer's session opens the
// in-process transport over one shared network, on the manual clock that the deadlines and the network
// both read. A frame moves the clock by one frame and then runs one frame on every peer not held back.
class CoopTest : public testing::Test {
protected:
    static constexpr const char* LOBBY = "lobby";
    static constexpr uint64_t FRAME_USEC = 16667;

    struct Peer {
        std::unique_ptr<SceneTree> tree;
        Session* session = nullptr;
        bool held = false;  // its frames are not run: a stalled machine
    };

    // Another program on the network speaking the session's protocol by hand, for what a real session
    // never sends. It sends the calls it declares and records the ones it handles.
    struct Stranger {
        std::shared_ptr<InProcessMultiplayerPeer> transport = std::make_shared<InProcessMultiplayerPeer>();
        MultiplayerAPI api;
        std::vector<std::pair<String, Array>> heard;
        bool gone = false;

        Stranger() {
            api.server_disconnected.connect([this] { gone = true; });
            api.connection_failed.connect([this] { gone = true; });
        }
        // Declares calls it may send and hear, each reliable on channel 0 from any peer.
        void speaks(std::initializer_list<const char*> names) {
            for (const char* name : names) {
                MultiplayerAPI::RemoteCall call;
                call.sender = MultiplayerAPI::SENDER_ANY_PEER;
                call.max_args = 8;
                String shown(name);
                EXPECT_EQ(
                    api.register_call(StringName(name), call,
                                      [this, shown](const Array& args) { heard.emplace_back(shown, args); }),
                    OK);
            }
        }
        // Declares one call it sends and hears with its own transfer and channel, as the game declares it.
        void speaks(const char* name, MultiplayerPeer::TransferMode transfer, int channel) {
            MultiplayerAPI::RemoteCall call;
            call.sender = MultiplayerAPI::SENDER_ANY_PEER;
            call.transfer = transfer;
            call.channel = channel;
            call.max_args = 8;
            String shown(name);
            EXPECT_EQ(
                api.register_call(StringName(name), call,
                                  [this, shown](const Array& args) { heard.emplace_back(shown, args); }),
                OK);
        }
        // The calls of `name` it heard, oldest first.
        std::vector<Array> heard_of(const String& name) const {
            std::vector<Array> out;
            for (const auto& [call, args] : heard)
                if (call == name) out.push_back(args);
            return out;
        }
        bool connected() const {
            return transport->get_connection_status() == MultiplayerPeer::CONNECTION_CONNECTED && !gone;
        }
    };

    void SetUp() override {
        register_game_scenes();
        Clock::use_manual(1'000'000'000);
        network = std::make_shared<InProcessNetwork>();
    }
    void TearDown() override {
        strangers.clear();
        peers.clear();
    }

    static Session::TransportFactory in_process(std::shared_ptr<InProcessNetwork> net) {
        return in_process_transport(std::move(net), LOBBY);
    }

    // A peer with its own tree and services; with a world, the world scene starts as the game starts it.
    Peer& add_peer(const String& name, const StringName& calling = StringName("ranger"),
                   bool with_world = true) {
        auto peer = std::make_unique<Peer>();
        peer->tree = std::make_unique<SceneTree>();
        Services::install(*peer->tree);
        peer->session = Services::session(peer->tree.get());
        peer->session->transport_factory = in_process(network);
        peer->session->display_name = name;
        peer->session->calling = calling;
        if (with_world) {
            EXPECT_EQ(peer->tree->change_scene(World::SCENE), OK);
            peer->tree->advance(SceneTree::PHYSICS_STEP);
        }
        peers.push_back(std::move(peer));
        return *peers.back();
    }

    // A program that connects to the lobby, or (as_host) opens one, without a session of its own.
    Stranger& add_stranger(bool as_host = false) {
        strangers.push_back(std::make_unique<Stranger>());
        Stranger& s = *strangers.back();
        Error error = as_host
                          ? s.transport->create_server(network, LOBBY, Session::LIMIT - 1, Session::CHANNELS)
                          : s.transport->create_client(network, LOBBY, Session::CHANNELS);
        EXPECT_EQ(error, OK);
        s.api.set_multiplayer_peer(s.transport);
        return s;
    }

    // A far link: every datagram 200 ms late plus up to 50 ms, one in ten lost and one in ten arriving twice.
    static InProcessNetwork::Conditions far_link() {
        InProcessNetwork::Conditions far;
        far.latency_ms = 200;
        far.jitter_ms = 50;
        far.loss = 0.1;
        far.duplicate = 0.1;
        return far;
    }

    void frame() {
        Clock::advance_manual(FRAME_USEC);
        for (auto& s : strangers) s->api.poll();
        for (auto& p : peers)
            if (!p->held) p->tree->advance(SceneTree::PHYSICS_STEP);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    // Frames until `done` holds, at most `limit` of them; answers whether it came to hold.
    bool run_until(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // Moves the clock on by `ms` without running a frame, then runs one.
    void wait_ms(uint64_t ms) {
        Clock::advance_manual(ms * 1000 - FRAME_USEC);
        frame();
    }

    // A guest joins the lobby and waits for its roster.
    void join(Peer& guest) {
        ASSERT_EQ(guest.session->join(LOBBY), OK);
        ASSERT_TRUE(run_until([&] { return !guest.session->roster.empty(); }));
    }

    // The host opens its lobby, the guest joins and readies, and the two launch into the run.
    void launch_pair(Peer& host, Peer& guest) {
        ASSERT_EQ(host.session->host(0), OK);
        join(guest);
        guest.session->set_ready(true);
        ASSERT_TRUE(run_until([&] { return host.session->can_start(); }, 1000));
        host.session->start();
        ASSERT_TRUE(run_until([&] { return !guest.tree->is_paused() && guest.session->world; }, 1000));
    }

    // A host (Wren, ranger) with two guests (Ash, cleric; Oak, berserker) in its lobby, each with a world.
    struct Party {
        Peer& host;
        Peer& ash;
        Peer& oak;
    };
    Party gather_party() {
        Peer& host = add_peer("Wren", StringName("ranger"));
        Peer& ash = add_peer("Ash", StringName("cleric"));
        Peer& oak = add_peer("Oak", StringName("berserker"));
        EXPECT_EQ(host.session->host(0), OK);
        join(ash);
        join(oak);
        EXPECT_TRUE(run_until([&] { return ash.session->roster.size() == 3; }));
        return {host, ash, oak};
    }

    // A host with a world whose one guest is a stranger speaking the protocol by hand: it registers as
    // (Ash, ranger), readies, loads and launches with the host, and then sends what a test makes it send.
    // Answers the guest's character on the host.
    Player* launch_with_stranger(Peer*& host_out, Stranger*& guest_out) {
        Peer& host = add_peer("Wren", StringName("ranger"));
        EXPECT_EQ(host.session->host(0), OK);
        Stranger& guest = add_stranger();
        guest.speaks({"_register", "_roster", "_ready_request", "_begin", "_loaded", "_launch", "_ping",
                      "action_result", "show_letter", "_player_hurt", "_told_to_leave"});
        guest.speaks("input_frame", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED, 1);
        guest.speaks("_command", MultiplayerPeer::TRANSFER_MODE_RELIABLE, 2);
        guest.speaks("_ui_sound", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE, 4);
        host_out = &host;
        guest_out = &guest;
        EXPECT_TRUE(run_until([&] { return guest.connected(); }));
        EXPECT_EQ(guest.api.rpc_id(Session::HOST_PEER, StringName("_register"),
                                   Array{Session::PROTOCOL, "Ash", Variant(StringName("ranger"))}),
                  OK);
        EXPECT_EQ(guest.api.rpc_id(Session::HOST_PEER, StringName("_ready_request"), Array{true}), OK);
        EXPECT_TRUE(run_until([&] { return host.session->roster.size() == 2 && host.session->can_start(); }));
        host.session->start();
        EXPECT_TRUE(run_until([&] { return !guest.heard_of("_begin").empty(); }));
        EXPECT_EQ(guest.api.rpc_id(Session::HOST_PEER, StringName("_loaded")), OK);
        EXPECT_TRUE(run_until([&] { return !guest.heard_of("_launch").empty() && !host.tree->is_paused(); }));
        const auto& actors = host.session->actors;
        return actors.size() == 2 ? actors[1].second.get() : nullptr;
    }

    // A guest (Ash, cleric) with a world and a stranger that hosts it by hand, speaking the calls a host
    // sends a guest in play; the test declares what more it sends before `launch_under_stranger`.
    void guest_and_stranger_host(Peer*& guest, Stranger*& host) {
        guest = &add_peer("Ash", StringName("cleric"));
        host = &add_stranger(true);
        host->speaks({"_register", "_roster", "_begin", "_loaded", "_launch", "_player_hurt", "_ping",
                      "show_letter", "action_result"});
    }

    // A guest with a world joins a lobby that a stranger hosts by hand (it speaks "_register",
    // "_roster", "_begin", "_loaded" and "_launch"), is given the roster of (Wren, ranger) and itself
    // (Ash, cleric), loads and launches. Answers the guest's peer id on the stranger's side.
    int64_t launch_under_stranger(Peer& guest, Stranger& host) {
        EXPECT_EQ(guest.session->join(LOBBY), OK);
        EXPECT_TRUE(run_until([&] { return !host.heard_of("_register").empty(); }));
        if (host.api.get_peers().empty()) return 0;
        const int64_t id = host.api.get_peers().front();
        auto member = [](int64_t seat, const char* name, const char* role) {
            return Dictionary{{"seat", seat},  {"name", name},           {"role", StringName(role)},
                              {"ready", true}, {"prestige", int64_t(0)}, {"boons", Array()}};
        };
        const Dictionary roster{{int64_t(1), member(1, "Wren", "ranger")}, {id, member(id, "Ash", "cleric")}};
        EXPECT_EQ(host.api.rpc_id(id, StringName("_roster"), Array{roster}), OK);
        EXPECT_EQ(host.api.rpc_id(id, StringName("_begin")), OK);
        EXPECT_TRUE(run_until([&] { return !host.heard_of("_loaded").empty(); }));
        EXPECT_EQ(host.api.rpc_id(id, StringName("_launch")), OK);
        EXPECT_TRUE(run_until([&] { return !guest.tree->is_paused(); }));
        return id;
    }

    std::shared_ptr<InProcessNetwork> network;
    std::vector<std::unique_ptr<Peer>> peers;
    std::vector<std::unique_ptr<Stranger>> strangers;
};
