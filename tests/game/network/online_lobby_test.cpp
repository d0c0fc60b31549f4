/*
 * Drives the online lobby client from opening a room up to its relay ticket, with the fake service
 * answering over HTTPS. A test queues scripted answers first and then opens; each script stands in
 * for one answer, and requests without one get the service's own. Afterwards the status text, the
 * client's flags and the service's request log are compared. That log grows for the whole test, so
 * later checks use totals or differences. Answer parsing, the address setting and the error texts
 * are also tested directly, without a request.
 */
#include "game/network/online_lobby.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "game/network/online_answers.h"
#include "tests/game/network/online_lobby_fixture.h"

namespace {

// Expected wording is spelled out here instead of being taken from `OnlineLobby::describe`, so a
// changed text in the client fails the tests.
const char* const NETWORK = "Could not reach online play. Check your connection and try again.";
const char* const ENTER_CODE = "Enter the ten-character room code your friend shared.";

// Suits attempts that are meant to fail: the wait ends when `enabled` drops, so an opening that
// succeeds would use up the 15 seconds and fail.
class OnlineLobbyOpening : public OnlineLobbyFixture {
protected:
    // Opens with `invite` and waits until the attempt ended or went past the service.
    void open_and_settle(const String& invite = String()) {
        // An invite refused on the spot leaves `enabled` false already, and the wait then returns
        // without running a frame. If the wait runs out, the assertion leaves only this helper and
        // the calling test continues.
        lobby->open(invite);
        ASSERT_TRUE(pump_until([&] { return !lobby->enabled; }, 15.0)) << session->status;
    }
};

// A room the client accepts: a ten-character code and one player with an id. Rows that spoil the
// token use it so that the token is their only fault.
const String GOOD_ROOM = R"({"code":"AB12CDE34F","players":[{"id":"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"}]})";

}  // namespace

// The blanks and the hyphen go and the letters are raised, so " ab12c-de34f " is requested as
// AB12CDE34F. The join carries no authorization because the token only comes with its answer.
TEST_F(OnlineLobbyOpening, CleansTheInviteAndSendsNothingForAnythingButTenDigits) {
    session->display_name = "Ash";
    open_and_settle(" ab12c-de34f ");
    std::vector<FakeLobbyService::Seen> seen = service.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/v1/rooms/AB12CDE34F/join");
    EXPECT_EQ(seen[0].content_type, "application/json");
    EXPECT_EQ(seen[0].authorization, "");
    EXPECT_EQ(seen[0].body, R"({"name":"Ash","protocol":12})");
    EXPECT_EQ(session->status, "That room has closed or the code is incorrect.");

    // Nine characters, eleven, ten with a letter past f, and blanks alone. The last must not pass
    // for an empty invite, which would create a room.
    for (const char* invite : {"ab12cde34", "ab12cde34f0", "ab12cde34g", "   "}) {
        SCOPED_TRACE(invite);
        // Resetting the text proves that this refusal wrote the message, not the previous row.
        session->status = "before";
        lobby->open(invite);
        EXPECT_EQ(session->status, ENTER_CODE);
        EXPECT_FALSE(lobby->enabled);
        EXPECT_FALSE(lobby->busy);
        EXPECT_EQ(lobby->epoch, 2);  // one opening so far; refusals raise nothing
    }
    // A request started by mistake might only go out in later frames, so some are run before the
    // log is counted again.
    pump_for(0.2);
    EXPECT_EQ(service.seen().size(), 1u);
}

// Each row scripts one answer, opens, and expects the attempt to end with the row's message. A
// known error code selects its own text, even under status 200 and beside a token; everything else
// reads as a network failure.
TEST_F(OnlineLobbyOpening, EndsOnEveryAnswerThatIsAnErrorOrLacksWhatItMustCarry) {
    struct Row {
        const char* what;
        const char* op;  // the request whose answer is scripted; "ticket" follows a real create
        int status;
        String body;
        const char* message;
        int delay_ms = 0;
    };
    // Well-formed JSON of 71,690 bytes: 71,680 x's and ten characters around them.
    const String big = R"({"pad":")" + String(70 * 1024, 'x') + R"("})";
    const std::vector<Row> rows = {
        {"404 with room_not_found", "join", 404, R"({"error":"room_not_found"})",
         "That room has closed or the code is incorrect."},
        {"502 without JSON", "create", 502, "<html>Bad gateway</html>", NETWORK},
        {"200 with an error", "create", 200, R"({"error":"room_full","token":"t"})",
         "That room already has five players."},
        {"an error that is not a text", "create", 200, R"({"error":7})", NETWORK},
        {"an unknown error", "create", 409, R"({"error":"moon_phase"})", NETWORK},
        {"a JSON list", "create", 200, "[1,2]", NETWORK},
        {"a time-out", "create", 200, "{}", NETWORK, 3000},
        {"a 70 KB body", "create", 200, big, NETWORK},
        {"no token", "create", 201, R"({"room":)" + GOOD_ROOM + "}", NETWORK},
        {"an empty token", "create", 201, R"({"token":"","room":)" + GOOD_ROOM + "}", NETWORK},
        {"a token with a space", "create", 201, R"({"token":"a b","room":)" + GOOD_ROOM + "}", NETWORK},
        {"a token with a line break", "create", 201, R"({"token":"a\r\nX: y","room":)" + GOOD_ROOM + "}",
         NETWORK},
        {"a token that is a number", "create", 201, R"({"token":5,"room":)" + GOOD_ROOM + "}", NETWORK},
        {"no room", "create", 201, R"({"token":"t"})", NETWORK},
        {"a room that is a text", "create", 201, R"({"token":"t","room":"AB12CDE34F"})", NETWORK},
        {"no code", "create", 201, R"({"token":"t","room":{"players":[]}})", NETWORK},
        {"a short code", "create", 201, R"({"token":"t","room":{"code":"AB12","players":[]}})", NETWORK},
        {"a code that leaves its path", "create", 201,
         R"({"token":"t","room":{"code":"../../x/..","players":[]}})", NETWORK},
        {"no players", "create", 201, R"({"token":"t","room":{"code":"AB12CDE34F"}})", NETWORK},
        {"players that are no list", "create", 201,
         R"({"token":"t","room":{"code":"AB12CDE34F","players":{}}})", NETWORK},
        {"a player without an id", "create", 201,
         R"({"token":"t","room":{"code":"AB12CDE34F","players":[{}]}})", NETWORK},
        {"a player id that is a number", "create", 201,
         R"({"token":"t","room":{"code":"AB12CDE34F","players":[{"id":3}]}})", NETWORK},
        {"an expired token", "ticket", 401, R"({"error":"invalid_member_token"})",
         "Your online session expired. Please rejoin the room."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // All rows share one service, so a row's requests are the growth of the log since this
        // point.
        const size_t before = service.seen().size();
        // The script must be in place before the opening sends anything. In the time-out row the
        // answer is held for 3000 ms against a limit of 1500; the limit is assigned on every row,
        // so the short one does not carry over.
        service.script(r.op, r.status, r.body, r.delay_ms);
        // Only the time-out row waits out a short limit; every other answer gets the whole default one,
        // so a loaded machine never turns a scripted answer into a time-out.
        lobby->request_timeout_ms = r.delay_ms > 0 ? 1500 : OnlineLobby::REQUEST_TIMEOUT_MS;
        // Only a join needs a code. The empty invite creates a room, which the "ticket" row needs
        // too, since a ticket is requested only once a room is won.
        open_and_settle(String(r.op) == "join" ? "AB12CDE34F" : "");
        EXPECT_EQ(session->status, r.message);
        EXPECT_FALSE(lobby->busy);
        // The "ticket" row expects two requests, its create and the ticket; the others expect one.
        std::vector<FakeLobbyService::Seen> seen = service.seen();
        // Nothing follows a refused answer: no ticket, no path built from a bad code.
        EXPECT_EQ(seen.size() - before, String(r.op) == "ticket" ? 2u : 1u);
    }
}

// Spoils one field of a valid ticket at a time and gives it straight to the parser, then sends one
// broken ticket through the client to see the attempt end.
TEST_F(OnlineLobbyOpening, RefusesEveryTicketThatLacksAFieldOrHasOneOfAnotherShape) {
    FakeRelay spare;
    const Dictionary good =
        spare.issue("5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e10", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
                    "11111111-2222-4333-8444-555555555555");
    // The untouched ticket has to pass first, or the rows below could be refused for a fault they
    // share.
    ASSERT_EQ(OnlineAnswers::error_of(OnlineAnswers::ticket(good)), "");
    struct Row {
        const char* what;
        const char* field;
        Variant value;  // nil removes the field
    };
    const Dictionary relay_text = *good.get(Variant("relay")).get_if<Dictionary>();
    // Returns the whole relay entry with one key replaced, or dropped for nil. The result is never
    // nil itself, so "a relay without a host" keeps its relay field, while "no relay" loses it.
    auto relay_with = [&](const char* key, const Variant& v) {
        Dictionary d = relay_text;
        if (v.is_nil())
            d.erase(Variant(key));
        else
            d[Variant(key)] = v;
        return Variant(d);
    };
    // Ports 0 and 65536 lie just outside 1 to 65535. The real 5000.0 is in range and is refused
    // for its type alone.
    const Row rows[] = {
        {"no playerId", "playerId", Variant()},
        {"a playerId in upper case", "playerId", Variant(String("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"))},
        {"a hostId without hyphens", "hostId", Variant(String("111111112222433384445555555555550"))},
        {"a hostId that is a number", "hostId", Variant(int64_t(1))},
        {"no sessionId", "sessionId", Variant()},
        {"a short sessionId", "sessionId", Variant(String("5f0c2a1e-9b7d-4c3e-8a61"))},
        {"a sessionKey that is a number", "sessionKey", Variant(int64_t(12))},
        {"no ticket", "ticket", Variant()},
        {"no relay", "relay", Variant()},
        {"a relay that is a text", "relay", Variant(String("127.0.0.1:9"))},
        {"a relay without a host", "relay", relay_with("host", Variant())},
        {"a relay host that is a number", "relay", relay_with("host", Variant(int64_t(127)))},
        {"a port as text", "relay", relay_with("port", Variant(String("5000")))},
        {"a port as a real", "relay", relay_with("port", Variant(5000.0))},
        {"port 0", "relay", relay_with("port", Variant(int64_t(0)))},
        {"port 65536", "relay", relay_with("port", Variant(int64_t(65536)))},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Dictionary t = good;
        if (r.value.is_nil())
            t.erase(Variant(r.field));
        else
            t[Variant(r.field)] = r.value;
        EXPECT_EQ(OnlineAnswers::error_of(OnlineAnswers::ticket(t)), "network_error");
    }
    // Through the client: the room is left unopened with the message for a network failure.
    Dictionary broken = good;
    broken.erase(Variant("sessionId"));
    // Status 200 leaves the missing field as the only reason to refuse the answer.
    service.script("ticket", 200, Json::stringify(Variant(broken)));
    open_and_settle();
    EXPECT_EQ(session->status, NETWORK);
    EXPECT_EQ(lobby->bridge, nullptr);
}

// A collision is retried once within the same opening: two in a row end the attempt after the
// second create, and no ticket is requested.
TEST_F(OnlineLobbyOpening, CreatesOnceMoreAfterACodeCollision) {
    service.script("create", 409, R"({"error":"code_collision"})");
    service.script("create", 409, R"({"error":"code_collision"})");
    open_and_settle();
    EXPECT_EQ(service.count("create"), 2u);
    EXPECT_EQ(service.count("ticket"), 0u);
    EXPECT_EQ(session->status, "Could not create a room. Please try again.");

    // One collision: the second create wins the room and the client goes on to its ticket.
    service.script("create", 409, R"({"error":"code_collision"})");
    // The ticket is refused on purpose. A good one would keep the lobby enabled, and
    // `open_and_settle` would wait in vain.
    service.script("ticket", 503, R"({"error":"relay_not_configured"})");
    open_and_settle();
    // Totals cover both openings: two creates each make four, and only the second opening reached
    // a ticket.
    EXPECT_EQ(service.count("create"), 4u);
    EXPECT_EQ(service.count("ticket"), 1u);
    EXPECT_EQ(session->status, "Online play is temporarily unavailable.");
}

// Closing cannot recall a create already sent. When its answer arrives, the client uses the token
// and code in it just to leave, so the player does not stay listed in a room nobody entered.
TEST_F(OnlineLobbyOpening, ARoomWonAfterClosingIsLeftAtOnce) {
    service.script("create", 201, R"({"token":"late-token","room":)" + GOOD_ROOM + "}", 300);
    lobby->open();
    EXPECT_TRUE(lobby->enabled);
    EXPECT_TRUE(lobby->busy);
    EXPECT_EQ(session->status, "Creating online room...");
    // After 0.1 s the create is out, but its answer, delayed by 300 ms, is still to come.
    pump_for(0.1);
    session->disconnect_session();  // the player leaves the lobby while the create is in flight
    EXPECT_FALSE(lobby->enabled);
    EXPECT_EQ(session->status, "");
    ASSERT_TRUE(pump_until([&] { return service.count("leave") == 1; }));
    std::vector<FakeLobbyService::Seen> leave = service.seen("leave");
    EXPECT_EQ(leave[0].path, "/v1/rooms/AB12CDE34F/leave");
    EXPECT_EQ(leave[0].authorization, "Bearer late-token");
    EXPECT_EQ(leave[0].body, "{}");
    // Extra frames give a stray ticket request or status change time to show.
    pump_for(0.2);
    EXPECT_EQ(service.count("ticket"), 0u);
    EXPECT_EQ(session->status, "");
    EXPECT_FALSE(lobby->enabled);
}

TEST_F(OnlineLobbyOpening, TakesOnlyAnHttpsOriginAsTheServiceAndNeverConnectsOtherwise) {
    // Counts requests over plain HTTP, which the fake service's log would not show. The counter is
    // atomic because the handler runs on the server's threads.
    httplib::Server plain;
    std::atomic<int> plain_hits{0};
    plain.Post(R"(.*)", [&](const httplib::Request&, httplib::Response& r) {
        ++plain_hits;
        r.set_content("{}", "application/json");
    });
    // Binding before the thread starts makes the port known here for the rows below.
    const int plain_port = plain.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { plain.listen_after_bind(); });
    // A stop that comes before the loop has started is lost, and the join below would wait for ever.
    while (!plain.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const String at = "127.0.0.1:" + std::to_string(service.port);
    struct Row {
        String setting;
        bool passes;
    };
    // What passes is the scheme, a host and an optional port. Even a lone trailing slash is
    // refused, and a leading blank is not trimmed as it is in an invite.
    const Row rows[] = {
        {"https://" + at, true},
        {"https://lobby.example", true},
        {"http://127.0.0.1:" + std::to_string(plain_port), false},
        {"https://" + at + "/v1", false},
        {"https://" + at + "/", false},
        {"https://user:pw@" + at, false},
        {"https://" + at + "?next=1", false},
        {"https://", false},
        {"", false},
        {" https://" + at, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setting);
        ::setenv("QUORVEL_LOBBY_API", r.setting.c_str(), 1);
        EXPECT_EQ(OnlineLobby::configured_api(), r.passes ? r.setting : String());
        // Accepted settings are checked as text only; one names a host outside this test, so
        // nothing is opened with them.
        if (r.passes) continue;
        const size_t before = service.seen().size();
        OnlineLobby* fresh = new OnlineLobby();  // the setting is read as the client is made
        EXPECT_EQ(fresh->API, "");
        delete fresh;
        // Replaces the fixture's working address with the refused setting, now empty, so the
        // opening must fail without a request.
        lobby->API = OnlineLobby::configured_api();
        open_and_settle();
        EXPECT_EQ(session->status, NETWORK);
        EXPECT_EQ(service.seen().size(), before);
    }
    ::unsetenv("QUORVEL_LOBBY_API");
    plain.stop();
    // The thread must be joined before it is destroyed, or the program terminates; the counter is
    // then final.
    thread.join();
    EXPECT_EQ(plain_hits.load(), 0);
}

// Codes match exactly: the upper-case spelling of a known code and the empty string both fall back
// to the network text.
TEST(OnlineLobbyDescribe, NamesEveryErrorCodeAndReadsUnknownOnesAsANetworkError) {
    const std::pair<const char*, const char*> rows[] = {
        {"room_not_found", "That room has closed or the code is incorrect."},
        {"room_full", "That room already has five players."},
        {"game_started", "That expedition has already begun."},
        {"protocol_mismatch", "Everyone needs the same game version to play together."},
        {"rate_limited", "Too many requests. Please wait a minute and try again."},
        {"players_not_ready", "Wait for everyone to connect and mark themselves ready."},
        {"invalid_member_token", "Your online session expired. Please rejoin the room."},
        {"relay_not_configured", "Online play is temporarily unavailable."},
        {"invalid_room_code", "That room code isn't valid. Check it and try again."},
        {"code_collision", "Could not create a room. Please try again."},
        {"host_only", "Only the host can begin the expedition."},
        {"network_error", NETWORK},
        {"", NETWORK},
        {"ROOM_NOT_FOUND", NETWORK},
    };
    for (const auto& [code, message] : rows) EXPECT_EQ(OnlineLobby::describe(code), message) << code;
}
