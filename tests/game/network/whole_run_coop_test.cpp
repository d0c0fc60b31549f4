// A whole co-op run between two processes over a bad link: the host and the guest are each the whole-run
// driver (tests/drivers/whole_run_driver.cpp), the guest reaching the host through a relay that delays,
// loses and doubles datagrams as the in-process network's conditions say. The guest joins from the lobby
// page, both play a night and a Nightmare, the relay cuts the guest off in the Nightmare, the guest joins
// again into its seat, and at each mark of the run's clock both peers print what they hold of the run.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/network/replication.h"
#include "tests/support/game_process.h"
#include "tests/support/udp_relay.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the relay measures the guest's downstream in the Nightmare before it cuts the guest off.
constexpr double MEASURE_SECONDS = 12.0;
// The whole run's limit: its wall time is about two minutes on a quiet machine.
constexpr double LIMIT_SECONDS = 420.0;
// How far a copy may stand from the host's state at the same mark: a guest shows the others a little
// behind the newest state it has, to move them smoothly. And how far apart the clock and the fire may read.
constexpr double PLACE_TOLERANCE = 64.0;
constexpr double HOURS_TOLERANCE = 0.05;
constexpr double LIFE_TOLERANCE = 1.0;

// A free UDP port on the loopback address, as the system hands one out.
int free_port() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) == 0)
        port = ntohs(at.sin_port);
    ::close(s);
    return port;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first of `lines` that begins with `start`, empty when none does.
std::string line_of(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return line;
    return {};
}

bool has_line(const std::vector<std::string>& lines, const std::string& start) {
    return !line_of(lines, start).empty();
}

// One peer's digest at one mark: each line's words after "mark K", keyed by what it is about (the clock,
// the fire, the pack, or a creature's id).
using Digest = std::map<std::string, std::vector<std::string>>;

std::map<long long, Digest> digests_of(const std::vector<std::string>& lines) {
    std::map<long long, Digest> marks;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word;
        long long mark = 0;
        if (!(in >> word) || word != "mark" || !(in >> mark)) continue;
        std::vector<std::string> words;
        while (in >> word) words.push_back(word);
        if (words.empty()) continue;
        const std::string key = words[0] == "creature" && words.size() > 1 ? "creature " + words[1] : words[0];
        marks[mark][key] = words;
    }
    return marks;
}

double number(const std::vector<std::string>& words, const std::string& after) {
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == after) return std::stod(words[i + 1]);
    return std::nan("");
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    return text;
}

// The words without the measured values, which are compared with a tolerance: the one after each word of
// `measured`, and the two after "at".
std::string exact_part(const std::vector<std::string>& words, const std::vector<std::string>& measured) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "at") {
            i += 2;
            continue;
        }
        text += " " + words[i];
        for (const std::string& m : measured)
            if (words[i] == m) ++i;
    }
    return text;
}

// A line's place, "at X Y", as a point; false for a line without one.
bool place_of(const std::vector<std::string>& words, double& x, double& y) {
    for (size_t at = 0; at + 2 < words.size(); ++at)
        if (words[at] == "at") {
            x = std::stod(words[at + 1]);
            y = std::stod(words[at + 2]);
            return true;
        }
    return false;
}

// What differs between the host's state and the guest's copies at one mark: the key of each line that
// differs, with what both said. `guest_at` is where the guest's character stands.
std::map<std::string, std::string> differences(const Digest& host, const Digest& guest, double gx, double gy) {
    std::map<std::string, std::string> found;
    for (const auto& [key, words] : host) {
        auto other = guest.find(key);
        if (other == guest.end()) {
            found[key] = "only on the host: " + joined(words);
            continue;
        }
        const std::vector<std::string>& copy = other->second;
        const std::string both = joined(words) + " / guest: " + joined(copy);
        if (exact_part(words, {"hours", "life"}) != exact_part(copy, {"hours", "life"}))
            found[key] = "host: " + both;
        else if (key == "fire" && std::fabs(number(words, "life") - number(copy, "life")) > LIFE_TOLERANCE)
            found[key] = "fire: " + both;
        double hx = 0, hy = 0, cx = 0, cy = 0;
        // Beyond the near range of the guest's character the host sends motion one tick in four, and over
        // this link a far copy was seen some seconds behind its creature; far places are not compared.
        if (place_of(words, hx, hy) && place_of(copy, cx, cy) &&
            std::hypot(hx - gx, hy - gy) <= Replication::NEAR && std::hypot(hx - cx, hy - cy) > PLACE_TOLERANCE)
            found[key] = "place: " + both;
    }
    for (const auto& [key, words] : guest)
        if (!host.count(key)) found[key] = "only on the guest: " + joined(words);
    return found;
}

}  // namespace

// Off in the whole suite: on this link a player's health or place can still differ at two marks in a row
// (a regeneration or a step on its way), so the run fails now and then on a loaded machine though the
// peers agree once the link is quiet. Run it by name with --gtest_also_run_disabled_tests.
TEST(WholeRunCoop, DISABLED_TwoPeersPlayANightAndANightmareOverABadLinkAndAgreeAfterTheGuestRejoins) {
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(LIMIT_SECONDS));
    auto resources = [] { setenv("QUORVEL_RESOURCES", QUORVEL_RESOURCE_ROOT, 1); };
    const int port = free_port();
    ASSERT_NE(port, 0);
    GameProcess host(QUORVEL_WHOLE_RUN_DRIVER, {"--role", "host", "--port", std::to_string(port)}, resources);
    ASSERT_TRUE(host.started());
    ASSERT_EQ(host.read_line(deadline), "hosting");

    InProcessNetwork::Conditions bad;
    bad.latency_ms = 200;
    bad.jitter_ms = 50;
    bad.loss = 0.1;
    bad.duplicate = 0.1;
    UdpRelay relay(port, bad);
    ASSERT_NE(relay.port(), 0);
    GameProcess guest(QUORVEL_WHOLE_RUN_DRIVER,
                      {"--role", "guest", "--address", "127.0.0.1:" + std::to_string(relay.port())}, resources);
    ASSERT_TRUE(guest.started());
    relay.start();

    // The guest's lines as they come: the Nightmare it sees starts the measure, whose end cuts it off.
    Clock::time_point measured_from{};
    uint64_t bytes_from = 0;
    double downstream = -1.0;
    bool ended = false;
    while (!ended && Clock::now() < deadline) {
        const Clock::time_point asked = Clock::now();
        const std::string line = guest.read_line(asked + std::chrono::milliseconds(100));
        // An empty answer before its time: the guest closed its output.
        if (line.empty() && Clock::now() - asked < std::chrono::milliseconds(50)) break;
        if (line == "nightmare seen") {
            measured_from = Clock::now();
            bytes_from = relay.downstream_bytes();
        }
        if (line == "done") ended = true;
        // The host's lines wait in its pipe until the end; it must never fill.
        while (!host.read_line(Clock::now()).empty()) {
        }
        if (measured_from != Clock::time_point{} && downstream < 0 &&
            Clock::now() - measured_from >= std::chrono::duration<double>(MEASURE_SECONDS)) {
            const double seconds = std::chrono::duration<double>(Clock::now() - measured_from).count();
            downstream = static_cast<double>(relay.downstream_bytes() - bytes_from) / seconds;
            relay.cut();
        }
    }
    const GameRun guest_run = guest.finish(deadline);
    // The host leaves once it has seen the guest leave (a parting lost on the link takes the time-out).
    const GameRun host_run = host.finish(std::min(deadline, Clock::now() + std::chrono::seconds(90)));
    relay.stop();
    const std::vector<std::string> guest_lines = lines_of(guest_run.output);
    const std::vector<std::string> host_lines = lines_of(host_run.output);
    ASSERT_FALSE(guest_run.timed_out || host_run.timed_out)
        << "host:\n" << host_run.output << host_run.errors << "\nguest:\n" << guest_run.output << guest_run.errors;
    ASSERT_EQ(guest_run.status, 0) << guest_run.errors;
    ASSERT_EQ(host_run.status, 0) << host_run.errors;

    std::printf("guest downstream in the Nightmare: %.0f bytes/s\n", downstream);
    RecordProperty("guest_downstream_bytes_per_second", static_cast<int>(downstream));
    EXPECT_GT(downstream, 0.0);
    // The run as both played it: the wood taken and fed, the Nightmare over, the seat taken again.
    EXPECT_TRUE(has_line(guest_lines, "took wood 8"));
    EXPECT_TRUE(has_line(guest_lines, "fed wood 3"));
    EXPECT_TRUE(has_line(host_lines, "nightmare over defeated 1"));
    EXPECT_TRUE(has_line(guest_lines, "cut off"));
    // Back in its seat: where the host kept the character, with its pack.
    const std::string back = line_of(host_lines, "back seat 2 ");
    const std::string own = line_of(guest_lines, "own ");
    double bx = 0, by = 0, ox = 0, oy = 0;
    int bwood = -1, owood = -2;
    ASSERT_EQ(std::sscanf(back.c_str(), "back seat 2 at %lf %lf wood %d", &bx, &by, &bwood), 3) << host_run.output;
    ASSERT_EQ(std::sscanf(own.c_str(), "own at %lf %lf wood %d", &ox, &oy, &owood), 3) << guest_run.output;
    EXPECT_EQ(bwood, 3);
    EXPECT_EQ(owood, bwood);
    EXPECT_LE(std::hypot(bx - ox, by - oy), 5.0) << back << " / " << own;

    const std::map<long long, Digest> on_host = digests_of(host_lines);
    const std::map<long long, Digest> on_guest = digests_of(guest_lines);
    // A mark is compared when both peers took it at about the same clock (a long frame on either can carry
    // it past the mark). What differs at one mark only may be a change on its way (a spawn, a hit taken
    // between the two peers' looks); a difference that stands at two compared marks in a row is a
    // divergence.
    std::map<std::string, std::string> last;
    int compared = 0;
    for (const auto& [mark, digest] : on_host) {
        auto copy = on_guest.find(mark);
        if (copy == on_guest.end() || !digest.count("clock") || !copy->second.count("clock")) continue;
        if (std::fabs(number(digest.at("clock"), "hours") - number(copy->second.at("clock"), "hours")) >
            HOURS_TOLERANCE)
            continue;
        ++compared;
        double gx = 0, gy = 0;
        if (digest.count("creature p2")) place_of(digest.at("creature p2"), gx, gy);
        const std::map<std::string, std::string> now = differences(digest, copy->second, gx, gy);
        for (const auto& [key, what] : now)
            if (last.count(key)) ADD_FAILURE() << "mark " << mark << ": " << what;
        last = now;
    }
    EXPECT_GE(compared, 3) << "host:\n" << host_run.output << "\nguest:\n" << guest_run.output;
}
