#include <gtest/gtest.h>

#include <memory>

#include "engine/core/clock.h"
#include "game/network/relay_bridge.h"
#include "tests/game/network/online_lobby_fixture.h"

namespace {

// A room this session hosts, opened through the service and acknowledged by the relay.
class OnlineLobbyUpkeep : public OnlineLobbyFixture {
protected:
    void SetUp() override {
        OnlineLobbyFixture::SetUp();
        Clock::use_manual(10'000'000);
        lobby->open();
        ASSERT_TRUE(pump_until([&] { return !lobby->busy; })) << session->status;
        ASSERT_TRUE(lobby->enabled) << session->status;
        ASSERT_NE(lobby->bridge, nullptr);
        base = service.seen().size();
    }

    // Moves the clock to `ms` after the room opened, and lets whatever that starts finish.
    void at(int64_t ms) {
        Clock::advance_manual(static_cast<uint64_t>(ms - now) * 1000);
        now = ms;
        settle();
    }
    // The operations sent since the room opened, in order.
    std::vector<String> sent() {
        std::vector<String> out;
        std::vector<FakeLobbyService::Seen> seen = service.seen();
        for (size_t i = base; i < seen.size(); ++i) out.push_back(seen[i].op);
        return out;
    }

    int64_t now = 0;
    size_t base = 0;
};

using Ops = std::vector<String>;

}  // namespace

TEST_F(OnlineLobbyUpkeep, PollsEveryFourSecondsInTheLobbyAndRenewsEveryTwentyFive) {
    const String code = lobby->code;
    EXPECT_EQ(session->status, "Room " + code + " — share this code with friends.");
    EXPECT_EQ(session->last_room, "");
    at(3999);
    EXPECT_EQ(sent(), Ops{});
    at(4000);
    ASSERT_EQ(sent(), Ops{"room"});
    FakeLobbyService::Seen poll = service.seen().back();
    EXPECT_EQ(poll.method, "GET");
    EXPECT_EQ(poll.path, "/v1/rooms/" + code);
    EXPECT_EQ(poll.body, "");
    EXPECT_EQ(poll.authorization.rfind("Bearer mt-", 0), 0u);
    at(8000);
    at(12000);
    EXPECT_EQ(sent(), (Ops{"room", "room", "room"}));

    // The heartbeat and a fresh ticket, which the bridge takes as a renewal without a break.
    const Dictionary first = lobby->bridge->bundle();
    at(25000);
    EXPECT_EQ(sent(), (Ops{"room", "room", "room", "heartbeat", "ticket"}));
    ASSERT_TRUE(
        pump_until([&] { return !lobby->bridge->has_pending() && lobby->bridge->bundle() != first; }));

    // During the run no polls go out; heartbeats and tickets go on.
    session->playing = true;  // the run has begun
    const size_t before = sent().size();
    at(49999);
    EXPECT_EQ(sent().size(), before);
    at(50000);
    const Ops all = sent();
    EXPECT_EQ(Ops(all.begin() + long(before), all.end()), (Ops{"heartbeat", "ticket"}));
    session->playing = false;
}

TEST_F(OnlineLobbyUpkeep, RetriesAFailedHeartbeatAfterFiveSecondsAndShrugsOffARateLimit) {
    service.script("room", 429, R"({"error":"rate_limited"})");
    const String status = session->status;
    at(4000);
    EXPECT_EQ(session->status, status);
    EXPECT_TRUE(lobby->enabled);
    at(7999);
    EXPECT_EQ(sent(), Ops{"room"});
    at(8000);
    EXPECT_EQ(sent(), (Ops{"room", "room"}));

    service.script("heartbeat", 429, R"({"error":"rate_limited"})");
    at(25000);
    EXPECT_EQ(sent().back(), "heartbeat");  // no ticket after a failed heartbeat
    const size_t after_failure = sent().size();
    at(29999);
    Ops tail = sent();
    EXPECT_EQ(std::count(tail.begin() + long(after_failure), tail.end(), String("heartbeat")), 0);
    at(30000);
    tail = sent();
    tail.erase(tail.begin(), tail.begin() + long(after_failure));
    EXPECT_EQ(std::count(tail.begin(), tail.end(), String("heartbeat")), 1);
    EXPECT_EQ(std::count(tail.begin(), tail.end(), String("ticket")), 1);
    EXPECT_EQ(session->status, status);
}

TEST_F(OnlineLobbyUpkeep, AStallForcesARenewalAtMostOnceInEightSeconds) {
    at(1000);
    lobby->bridge->stalled.emit();
    settle();
    EXPECT_EQ(sent(), (Ops{"heartbeat", "ticket"}));
    at(7000);  // 6 s after the first stall: the poll is due, the renewal is not forced again
    lobby->bridge->stalled.emit();
    settle();
    EXPECT_EQ(sent(), (Ops{"heartbeat", "ticket", "room"}));
    at(9000);  // 8 s after the first
    lobby->bridge->stalled.emit();
    settle();
    const Ops all = sent();
    EXPECT_EQ(std::count(all.begin(), all.end(), String("heartbeat")), 2);
}

TEST_F(OnlineLobbyUpkeep, EndsTheSessionWhenTheServiceForgetsTheRoomOrTheMember) {
    for (const char* error : {"room_not_found", "invalid_member_token"}) {
        SCOPED_TRACE(error);
        if (!lobby->enabled) {
            lobby->open();
            ASSERT_TRUE(pump_until([&] { return lobby->enabled && !lobby->busy; })) << session->status;
            now = 0;
        }
        service.script("room", 404, String(R"({"error":")") + error + "\"}");
        at(now + 4000);
        EXPECT_FALSE(lobby->enabled);
        EXPECT_FALSE(session->active);
        EXPECT_EQ(session->status, OnlineLobby::describe(error));
        EXPECT_EQ(lobby->bridge, nullptr);
    }
}

TEST_F(OnlineLobbyUpkeep, StartsOnlyWhenTheServiceListsTheSessionsWholeRoster) {
    // The service lists a member whose session never connected: no start request goes out.
    service.add_member(lobby->code, "Stranger");
    std::optional<bool> agreed;
    lobby->start_game([&](bool ok) { agreed = ok; });
    EXPECT_TRUE(lobby->busy);
    EXPECT_FALSE(session->can_start());
    ASSERT_TRUE(pump_until([&] { return agreed.has_value(); }));
    EXPECT_FALSE(*agreed);
    EXPECT_FALSE(lobby->busy);
    EXPECT_EQ(session->status, "Wait for everyone to finish connecting.");
    EXPECT_EQ(sent(), Ops{"room"});
    EXPECT_EQ(service.count("start"), 0u);
}

namespace {

// Two players meeting online in one test process: each with a tree, services and lobby client of its
// own, the same fake service and relay between them, on real ENet over loopback and the real clock.
class OnlineLobbyRoom : public OnlineLobbyFixture {
protected:
    void SetUp() override {
        OnlineLobbyFixture::SetUp();
        Services::install(guest_tree);
        guest = Services::session(&guest_tree);
        ASSERT_NE(guest, nullptr);
        guest->online->API = service.origin();
        guest->display_name = "Birch";
        session->display_name = "Ash";
        guest->changed.connect([this] { seen_statuses.push_back(guest->status); });
    }
    // Frames of both players, the relay answering between them, until `done` holds or time is up.
    bool run_until(const std::function<bool()>& done, double seconds = 8.0) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            tree.advance(1.0 / 60);
            relay.pump();
            guest_tree.advance(1.0 / 60);
            relay.pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    SceneTree guest_tree;
    Session* guest = nullptr;
    std::vector<String> seen_statuses;
};

}  // namespace

TEST_F(OnlineLobbyRoom, AHostAndAGuestMeetByTheCodeReadyUpAndBegin) {
    lobby->open();
    ASSERT_TRUE(run_until([&] { return lobby->enabled && !lobby->busy; })) << session->status;
    const String code = lobby->code;
    ASSERT_TRUE(OnlineLobby::is_room_code(code));
    EXPECT_TRUE(session->active);
    EXPECT_FALSE(session->is_client());

    String typed = " " + code.substr(0, 5) + "-" + code.substr(5) + " ";
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    guest->online->open(typed);
    ASSERT_TRUE(run_until([&] { return guest->roster.size() == 2 && session->roster.size() == 2; }))
        << guest->status;
    EXPECT_TRUE(guest->is_client());
    EXPECT_EQ(guest->last_room, code);
    EXPECT_NE(std::find(seen_statuses.begin(), seen_statuses.end(), "Connecting to your friend's game..."),
              seen_statuses.end());
    EXPECT_EQ(service.room(code).members.size(), 2u);

    // Ready goes through the service first, then to the host.
    EXPECT_FALSE(session->can_start());
    guest->set_ready(true);
    ASSERT_TRUE(run_until([&] { return session->can_start(); })) << guest->status;
    std::vector<FakeLobbyService::Seen> ready = service.seen("ready");
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(ready[0].body, R"({"ready":true})");
    EXPECT_TRUE(service.room(code).members[1].ready);

    session->start();
    ASSERT_TRUE(run_until([&] { return session->playing && guest->playing; })) << session->status;
    EXPECT_TRUE(service.room(code).started);
    EXPECT_EQ(service.count("start"), 1u);
}
