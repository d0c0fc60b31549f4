#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/http_request.h"
#include "engine/scene/scene_tree.h"
#include "game/network/online_lobby.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "tests/game/network/fake_lobby_service.h"
#include "tests/game/network/fake_relay.h"
#include "tests/support/warning_capture.h"

// A session with its online lobby client on a real tree, a fake lobby service over HTTPS whose certificate
// only this client trusts, and the fake relay its tickets name. Every warning of a test is captured, and
// none may carry a membership token or a relay session key.
class OnlineLobbyFixture : public testing::Test {
protected:
    void SetUp() override {
        HTTPRequest::extra_trusted_certificates = service.certificate;
        Services::install(tree);
        session = Services::session(&tree);
        ASSERT_NE(session, nullptr);
        lobby = session->online;
        ASSERT_NE(lobby, nullptr);
        lobby->API = service.origin();
    }
    void TearDown() override {
        for (const std::string& line : warnings.lines()) {
            for (const String& secret : service.tokens()) EXPECT_EQ(line.find(secret), String::npos) << line;
            for (const String& secret : service.session_keys())
                EXPECT_EQ(line.find(secret), String::npos) << line;
        }
        HTTPRequest::extra_trusted_certificates.clear();
    }

    // Frames of the tree, with the relay answering between them, until `done` holds or `seconds` of real
    // time passed.
    bool pump_until(const std::function<bool()>& done, double seconds = 5.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            tree.advance(1.0 / 60);
            relay.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Frames for `seconds` of real time, whatever happens.
    void pump_for(double seconds) {
        pump_until([] { return false; }, seconds);
    }
    // Whether any request of the client is still on its way.
    bool in_flight() const {
        for (Node* child : lobby->get_children()) {
            auto* http = dynamic_cast<HTTPRequest*>(child);
            if (http && http->is_busy() && !http->is_queued_for_deletion()) return true;
        }
        return false;
    }
    // A frame, then frames until every request that frame started has been answered.
    void settle() {
        tree.advance(1.0 / 60);
        pump_until([&] { return !in_flight(); });
    }

    WarningCapture warnings;
    FakeRelay relay;
    FakeLobbyService service{&relay};
    SceneTree tree;
    Session* session = nullptr;
    OnlineLobby* lobby = nullptr;
};
