#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/network/fake_lobby_service.h"
#include "tests/game/network/fake_relay.h"
#include "tests/support/game_process.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

// A host and a guest, each the co-op driver in a process of its own, meeting in an online room: the fake
// lobby service and the fake relay run in this process, and the drivers get their address and the
// service's certificate as arguments of their own.
TEST(TwoProcessOnlineRoom, TheHostCreatesTheGuestJoinsByTheCodeAndBothLaunch) {
    FakeRelay relay;
    relay.start();
    FakeLobbyService service(&relay);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    auto resources = [] { setenv("QUORVEL_RESOURCES", QUORVEL_RESOURCE_ROOT, 1); };
    const std::vector<std::string> online = {"--scenario",     "online",        "--api",
                                             service.origin(), "--certificate", service.certificate};
    std::vector<std::string> host_args = {"--role", "host"};
    host_args.insert(host_args.end(), online.begin(), online.end());
    GameProcess host(QUORVEL_COOP_DRIVER, host_args, resources);
    ASSERT_TRUE(host.started());
    const std::string first = host.read_line(deadline);
    ASSERT_EQ(first.rfind("code ", 0), 0u) << first;
    const std::string code = first.substr(5);
    EXPECT_EQ(code.size(), 10u);

    std::vector<std::string> guest_args = {"--role", "guest", "--code", code};
    guest_args.insert(guest_args.end(), online.begin(), online.end());
    GameProcess guest(QUORVEL_COOP_DRIVER, guest_args, resources);
    ASSERT_TRUE(guest.started());
    GameRun guest_run = guest.finish(deadline);
    GameRun host_run = host.finish(deadline);
    relay.stop();
    ASSERT_FALSE(host_run.timed_out) << host_run.errors;
    ASSERT_FALSE(guest_run.timed_out) << guest_run.errors;
    EXPECT_EQ(host_run.status, 0) << host_run.errors;
    EXPECT_EQ(guest_run.status, 0) << guest_run.errors;
    const std::vector<std::string> expected{
        "member 1 seat 1 name Host role ranger ready true",
        "member 2 seat 2 name Guest role cleric ready true",
        "actor 1 seat 1 role ranger at 100.0 100.0",
        "actor 2 seat 2 role cleric at 144.0 100.0",
    };
    EXPECT_EQ(lines_of(host_run.output.substr(first.size() + 1)), expected);
    EXPECT_EQ(lines_of(guest_run.output), expected);
    // The room went through the service: created, joined, readied and started there.
    EXPECT_EQ(service.count("create"), 1u);
    EXPECT_EQ(service.count("join"), 1u);
    EXPECT_EQ(service.count("ready"), 1u);
    EXPECT_EQ(service.count("start"), 1u);
    EXPECT_TRUE(service.room(code).started);
}
