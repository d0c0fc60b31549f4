#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// A host and a guest, each the co-op driver in a process of its own with a fresh data folder and the
// game's resources, meeting over loopback ENet on the real clock.
class TwoProcessTest : public testing::Test {
protected:
    // Runs a scenario: the host on a free port, then the guest on the port the host printed; both are
    // killed at the time limit. Fills the host's and the guest's printed lines after the port.
    void play(const std::string& scenario, double limit_seconds, GameRun& host_run, GameRun& guest_run) {
        const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                              std::chrono::duration<double>(limit_seconds));
        auto resources = [] { setenv("QUORVEL_RESOURCES", QUORVEL_RESOURCE_ROOT, 1); };
        GameProcess host(QUORVEL_COOP_DRIVER, {"--role", "host", "--port", "0", "--scenario", scenario},
                         resources);
        ASSERT_TRUE(host.started());
        const std::string first = host.read_line(deadline);
        ASSERT_EQ(first.rfind("port ", 0), 0u) << first;
        const std::string port = first.substr(5);
        ASSERT_NE(port, "0");
        GameProcess guest(QUORVEL_COOP_DRIVER, {"--role", "guest", "--port", port, "--scenario", scenario},
                          resources);
        ASSERT_TRUE(guest.started());
        guest_run = guest.finish(deadline);
        host_run = host.finish(deadline);
        host_run.output = host_run.output.substr(first.size() + 1);
    }
};

// The line of `lines` that begins with `start`, empty when none does.
std::string line_of(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return line;
    return {};
}

// The driver played its part to the end, within the time limit; otherwise says what it wrote.
testing::AssertionResult ended_well(const GameRun& run) {
    if (run.timed_out) return testing::AssertionFailure() << "timed out: " << run.errors;
    if (run.status != 0) return testing::AssertionFailure() << "status " << run.status << ": " << run.errors;
    return testing::AssertionSuccess();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST_F(TwoProcessTest, TheGuestJoinsReadiesAndBothLaunchTheSameParty) {
    GameRun host, guest;
    play("lobby", 60.0, host, guest);
    ASSERT_TRUE(ended_well(host) && ended_well(guest));
    const std::vector<std::string> expected{
        "member 1 seat 1 name Host role ranger ready true",
        "member 2 seat 2 name Guest role cleric ready true",
        "actor 1 seat 1 role ranger at 100.0 100.0",
        "actor 2 seat 2 role cleric at 144.0 100.0",
    };
    EXPECT_EQ(lines_of(host.output), expected);
    EXPECT_EQ(lines_of(guest.output), lines_of(host.output));
}

TEST_F(TwoProcessTest, TheGuestsCommandsReachItsCopyOnTheHost) {
    GameRun host, guest;
    play("play", 60.0, host, guest);
    ASSERT_TRUE(ended_well(host) && ended_well(guest));
    const std::vector<std::string> lines = lines_of(host.output);
    ASSERT_EQ(lines.size(), 6u) << host.output;
    // The party first, as the guest sees it too; then the host's copy after the guest's select and interact.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), lines_of(guest.output));
    EXPECT_EQ(lines[4], "copy 2 selected 2");
    EXPECT_EQ(lines[5], "copy 2 wood 3");
}

using ReplicationHostTwoProcess = TwoProcessTest;

TEST_F(ReplicationHostTwoProcess, BothProcessesGiveTheCoopWorldTheSameIds) {
    GameRun host, guest;
    play("ids", 90.0, host, guest);
    ASSERT_TRUE(ended_well(host));
    ASSERT_TRUE(ended_well(guest));
    const std::vector<std::string> on_host = lines_of(host.output);
    const std::vector<std::string> on_guest = lines_of(guest.output);
    // The party's four lines, then the players, the named children and the quest's pieces that wait outside
    // the world, then the whole table's count and digest.
    ASSERT_EQ(on_host.size(), 19u) << host.output;
    EXPECT_EQ(on_host, on_guest);
    EXPECT_EQ(on_host.back().rfind("ids ", 0), 0u);
    EXPECT_GT(std::stoi(on_host.back().substr(4)), 1000);
    EXPECT_NE(std::find(on_host.begin(), on_host.end(), "id p1 kind Player at 100.0 100.0"), on_host.end());
    EXPECT_NE(std::find(on_host.begin(), on_host.end(), "id p2 kind Player at 144.0 100.0"), on_host.end());
    EXPECT_NE(std::find(on_host.begin(), on_host.end(), "id quest_alchemist kind Alchemist at 1950.0 775.0"),
              on_host.end());
    EXPECT_NE(std::find(on_host.begin(), on_host.end(), "id quest_recipe1 kind QuestPickup at 600.0 -1900.0"),
              on_host.end());
}

using SessionSeatsTwoProcess = TwoProcessTest;

namespace {

// Where the guest stood and what it carried, "at X Y wood N", from a line that ends with it.
std::string stance(const std::string& line) {
    const size_t at = line.find(" at ");
    return at == std::string::npos ? std::string() : line.substr(at + 1);
}

}  // namespace

TEST_F(SessionSeatsTwoProcess, TheGuestLeavesMidRunAndJoinsAgainToItsCharacterWhereItStoodWithItsPack) {
    GameRun host, guest;
    play("rejoin", 90.0, host, guest);
    ASSERT_TRUE(ended_well(host) && ended_well(guest));
    const std::string before = line_of(lines_of(guest.output), "before ");
    ASSERT_FALSE(before.empty()) << guest.output;
    EXPECT_NE(before.find(" wood 4"), std::string::npos) << before;
    EXPECT_NE(line_of(lines_of(guest.output), "own ").find(" wood 4"), std::string::npos) << guest.output;
    EXPECT_EQ(line_of(lines_of(host.output), "back "), "back seat 2 " + stance(before)) << host.output;
}

TEST_F(SessionSeatsTwoProcess, AGuestKilledMidRunIsBackInANewProcessOnTheSameDataFolder) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    std::string folder = (std::filesystem::temp_directory_path() / "quorvel-seat-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    auto shared = [folder] {
        setenv("QUORVEL_RESOURCES", QUORVEL_RESOURCE_ROOT, 1);
        setenv("QUORVEL_DATA_DIR", folder.c_str(), 1);
    };
    auto resources = [] { setenv("QUORVEL_RESOURCES", QUORVEL_RESOURCE_ROOT, 1); };
    GameProcess host(QUORVEL_COOP_DRIVER, {"--role", "host", "--port", "0", "--scenario", "crash"},
                     resources);
    ASSERT_TRUE(host.started());
    const std::string first = host.read_line(deadline);
    ASSERT_EQ(first.rfind("port ", 0), 0u) << first;
    const std::string port = first.substr(5);
    std::string before;
    {
        GameProcess guest(QUORVEL_COOP_DRIVER, {"--role", "guest", "--port", port, "--scenario", "crash"},
                          shared);
        ASSERT_TRUE(guest.started());
        while (before.empty()) {
            const std::string line = guest.read_line(deadline);
            if (line.empty()) break;
            if (line.rfind("before ", 0) == 0) before = line;
        }
        ASSERT_FALSE(before.empty());
        // Killed without a word: the host hears nothing more from it.
        guest.finish(Clock::now());
    }
    // The hung seat may be claimed once its input has been silent for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    GameProcess again(QUORVEL_COOP_DRIVER, {"--role", "guest", "--port", port, "--scenario", "return"},
                      shared);
    ASSERT_TRUE(again.started());
    const GameRun guest_run = again.finish(deadline);
    const GameRun host_run = host.finish(deadline);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    ASSERT_TRUE(ended_well(guest_run) && ended_well(host_run));
    EXPECT_NE(line_of(lines_of(guest_run.output), "own ").find(" wood 4"), std::string::npos)
        << guest_run.output;
    EXPECT_EQ(line_of(lines_of(host_run.output), "back "), "back seat 2 " + stance(before))
        << host_run.output;
}

using PlayerPredictionTwoProcess = TwoProcessTest;

TEST_F(PlayerPredictionTwoProcess, TheGuestWalksAroundTheFireAndTheHostsCopyArrivesWhereItStands) {
    GameRun host, guest;
    play("walk", 90.0, host, guest);
    ASSERT_TRUE(ended_well(host) && ended_well(guest));
    const std::vector<std::string> on_host = lines_of(host.output);
    const std::vector<std::string> on_guest = lines_of(guest.output);
    ASSERT_EQ(on_host.size(), 5u) << host.output;
    ASSERT_EQ(on_guest.size(), 6u) << guest.output;
    double walked = 0, correction = -1, gx = 0, gy = 0, hx = 0, hy = 0;
    ASSERT_EQ(std::sscanf(on_guest[4].c_str(), "walked %lf largest correction %lf", &walked, &correction), 2)
        << on_guest[4];
    ASSERT_EQ(std::sscanf(on_guest[5].c_str(), "guest at %lf %lf", &gx, &gy), 2) << on_guest[5];
    ASSERT_EQ(std::sscanf(on_host[4].c_str(), "guest at %lf %lf", &hx, &hy), 2) << on_host[4];
    // The loop is about 1000 px of open ground; the host's word never asked the guest to move back.
    EXPECT_GT(walked, 600.0);
    EXPECT_LT(correction, 5.0);
    EXPECT_LE(std::hypot(gx - hx, gy - hy), 5.0) << on_guest[5] << " / " << on_host[4];
}

using ReplicationClientTwoProcess = TwoProcessTest;

TEST_F(ReplicationClientTwoProcess, TheGuestSeesTheFireTheHostFedTheTreeItFelledAndTheNightmaresSpiders) {
    GameRun host, guest;
    play("sights", 60.0, host, guest);
    ASSERT_TRUE(ended_well(host) && ended_well(guest));
    const std::vector<std::string> on_host = lines_of(host.output);
    const std::vector<std::string> on_guest = lines_of(guest.output);
    // The party's four lines, the fire, one felled tree, the realm and the spiders.
    ASSERT_EQ(on_host.size(), 8u) << host.output;
    EXPECT_EQ(on_guest, on_host);
    EXPECT_EQ(on_host[4].rfind("fire level 2 ", 0), 0u) << on_host[4];
    EXPECT_EQ(on_host[5].rfind("felled i", 0), 0u) << on_host[5];
    EXPECT_EQ(on_host[6], "realm 1");
    EXPECT_NE(on_host[7], "spiders 0");
}
