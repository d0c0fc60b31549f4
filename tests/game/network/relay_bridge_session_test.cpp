#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/io/crypto.h"
#include "engine/net/multiplayer_peer.h"
#include "engine/net/remote_call_packet.h"
#include "engine/scene/scene_tree.h"
#include "game/network/online_lobby.h"
#include "game/network/relay_bridge.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "tests/game/network/fake_relay.h"
#include "tests/support/warning_capture.h"

namespace {

const String SESSION = "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e10";
const String HOST = "11111111-2222-4333-8444-555555555555";
const String GUEST = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// A host and a guest, each a session of its own tree on real ENet over loopback, whose datagrams two relay
// bridges carry through the fake relay, as in an online room.
class RelayBridgeSessions : public testing::Test {
protected:
    struct Peer {
        SceneTree tree;
        Session* session = nullptr;
        RelayBridge* bridge = new RelayBridge();
    };

    void SetUp() override {
        for (Peer* p : {&host, &guest}) {
            Services::install(p->tree);
            p->session = Services::session(&p->tree);
            ASSERT_NE(p->session, nullptr);
            p->session->add_child(p->bridge);
        }
        ASSERT_EQ(host.session->host(0, "127.0.0.1"), OK);
        ASSERT_EQ(host.bridge->open(relay.issue(SESSION, HOST, HOST), host.session->server_port()), OK);
        ASSERT_EQ(guest.bridge->open(relay.issue(SESSION, GUEST, HOST), 0), OK);
        ASSERT_TRUE(run_until([&] { return host.bridge->acknowledged && guest.bridge->acknowledged; }));
    }

    bool run_until(const std::function<bool()>& done, double seconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            host.tree.advance(1.0 / 60);
            relay.pump();
            guest.tree.advance(1.0 / 60);
            relay.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    size_t largest_data(const String& from) const {
        size_t largest = 0;
        for (const FakeRelay::Heard& h : relay.heard)
            if (h.member == from && h.kind == RelayWire::KIND_DATA && h.payload.size() > RelayWire::ID_SIZE)
                largest = std::max(largest, h.payload.size() - RelayWire::ID_SIZE);
        return largest;
    }

    FakeRelay relay;
    Peer host;
    Peer guest;
};

}  // namespace

TEST_F(RelayBridgeSessions, CarryTheLobbyHandshakeAndFullSessionDatagrams) {
    // The guest's own ENet transport, kept for a call the session never makes.
    std::shared_ptr<MultiplayerPeer> transport;
    guest.session->transport_factory = [&](bool server, const String& address, int port,
                                           std::shared_ptr<MultiplayerPeer>& out) {
        Error e = Session::open_enet(server, address, port, out);
        transport = out;
        return e;
    };
    ASSERT_EQ(guest.session->join("127.0.0.1", guest.bridge->local.get_local_port()), OK);
    ASSERT_TRUE(run_until([&] {
        return guest.session->roster.size() == 2 && host.session->roster.size() == 2;
    })) << guest.session->status;
    EXPECT_EQ(guest.session->status, "Waiting for the host to begin.");
    EXPECT_EQ(host.bridge->route_count(), 1u);
    EXPECT_TRUE(host.bridge->has_route(GUEST));

    // A call of random bytes cannot be compressed, so the transport cuts it into datagrams as large as it
    // sends; the host hears the whole call (and drops it, for it knows no such call).
    PackedByteArray call;
    ASSERT_EQ(
        RemoteCallPacket::encode(StringName("relay_probe"), Array{Variant(Crypto::random_bytes(4000))}, call),
        OK);
    WarningCapture warnings;
    ASSERT_EQ(transport->put_packet(Session::HOST_PEER, call.data(), call.size(), 0,
                                    MultiplayerPeer::TRANSFER_MODE_RELIABLE),
              OK);
    ASSERT_TRUE(run_until([&] { return !warnings.lines().empty(); }));
    EXPECT_NE(warnings.lines()[0].find("relay_probe"), String::npos) << warnings.lines()[0];
    EXPECT_EQ(largest_data(GUEST), RelayBridge::MAX_PAYLOAD);
    EXPECT_TRUE(guest.session->active);
}

TEST_F(RelayBridgeSessions, TheHostsFarewellLeavesThroughTheBridgeBeforeItsTransportCloses) {
    ASSERT_EQ(guest.session->join("127.0.0.1", guest.bridge->local.get_local_port()), OK);
    ASSERT_TRUE(
        run_until([&] { return host.session->roster.size() == 2 && guest.session->roster.size() == 2; }));
    host.session->online->bridge = host.bridge;  // where the online lobby client keeps its room's bridge
    const size_t heard = relay.heard.size();
    host.session->disconnect_session();
    // No frame of the host has run since: only the departure itself can have sent the farewell on.
    relay.pump();
    bool farewell = false;
    for (size_t i = heard; i < relay.heard.size(); ++i)
        farewell |= relay.heard[i].member == HOST && relay.heard[i].kind == RelayWire::KIND_DATA;
    EXPECT_TRUE(farewell);
    host.session->online->bridge = nullptr;
    // The guest hears it while the host is still blocked in its departure.
    for (int i = 0; i < 200 && guest.session->active; ++i) {
        guest.tree.advance(1.0 / 60);
        relay.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(guest.session->active);
    EXPECT_EQ(guest.session->status, Session::HOST_LEFT);
}
