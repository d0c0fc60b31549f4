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

#include "tests/support/game_process.h"
#include "tests/support/udp_relay.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the relay measures the guest's downstream in the Nightmare before it cuts the guest off.
constexpr double MEASURE_SECONDS = 12.0;
// The whole run's limit: its wall time is about two minutes on a quiet machine.
constexpr double LIMIT_SECONDS = 420.0;
// How far a copy may stand off the way its creature went on the host around the same mark: a guest shows
// the others a little behind the newest state it has, to move them smoothly. And how far apart the clock
// and the fire may read.
constexpr double PLACE_TOLERANCE = 64.0;
constexpr double HOURS_TOLERANCE = 0.05;
constexpr double LIFE_TOLERANCE = 1.0;
// How many marks (1.4 s each at the run's pace) a state update may come late: on this link a reliable
// message is lost one time in ten, and the transport waits twice as long before each resend of the same
// message, while everything behind it on the channel waits too; three losses in a row hold it ten seconds.
constexpr long long STATE_LAG_MARKS = 10;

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
        const std::string key =
            words[0] == "creature" && words.size() > 1 ? "creature " + words[1] : words[0];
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

// The host's lines about `key` at the marks `from` to `to`, oldest first, as far as the host took them.
std::vector<std::vector<std::string>> held(const std::map<long long, Digest>& host, long long from,
                                           long long to, const std::string& key) {
    std::vector<std::vector<std::string>> lines;
    for (long long m = from; m <= to; ++m) {
        auto digest = host.find(m);
        if (digest == host.end()) continue;
        auto line = digest->second.find(key);
        if (line != digest->second.end()) lines.push_back(line->second);
    }
    return lines;
}

// Whether the host, at one of the marks `from` to `to` that it took, had no line about `key`.
bool lacked(const std::map<long long, Digest>& host, long long from, long long to, const std::string& key) {
    for (long long m = from; m <= to; ++m) {
        auto digest = host.find(m);
        if (digest != host.end() && !digest->second.count(key)) return true;
    }
    return false;
}

// Whether `value` lies within the values the host's lines held after `word`, widened by `slack`.
bool within(double value, const std::vector<std::vector<std::string>>& lines, const std::string& word,
            double slack) {
    double low = INFINITY, high = -INFINITY;
    for (const std::vector<std::string>& line : lines) {
        const double held = number(line, word);
        if (std::isnan(held)) continue;
        low = std::min(low, held);
        high = std::max(high, held);
    }
    return value >= low - slack && value <= high + slack;
}

// How far the point (x, y) stands from the way the host's lines went, from place to place.
double off_the_way(double x, double y, const std::vector<std::vector<std::string>>& lines) {
    double best = INFINITY;
    double px = 0, py = 0;
    bool first = true;
    for (const std::vector<std::string>& line : lines) {
        double qx = 0, qy = 0;
        if (!place_of(line, qx, qy)) continue;
        if (first) px = qx, py = qy;
        first = false;
        const double dx = qx - px, dy = qy - py;
        const double length = dx * dx + dy * dy;
        const double t = length > 0 ? std::clamp(((x - px) * dx + (y - py) * dy) / length, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - (px + t * dx), y - (py + t * dy)));
        px = qx, py = qy;
    }
    return best;
}

// What differs between the guest's copies at one mark and the host's state, as a player would judge it:
// the guest shows what the host held a moment before. A place or a fire's life travels as motion and is
// shown a little behind the host: it agrees when it lies within what the host held from the mark before to
// the mark after. Everything else travels as state, whose updates a lossy link holds up while it resends
// one (each wait twice the last): it agrees when the host held it at one of the STATE_LAG_MARKS marks
// before or at the one after, and a spawn or a fall is on its way as long. The key of each line that
// differs, with what both said.
std::map<std::string, std::string> differences(const std::map<long long, Digest>& host, long long mark,
                                               const Digest& guest) {
    const std::vector<std::string> measured{"hours", "life", "health"};
    std::map<std::string, std::string> found;
    for (const auto& [key, words] : host.at(mark)) {
        auto other = guest.find(key);
        if (other == guest.end()) {
            if (!lacked(host, mark - STATE_LAG_MARKS, mark + 1, key))
                found[key] = "only on the host: " + joined(words);
            continue;
        }
        const std::vector<std::string>& copy = other->second;
        const std::vector<std::vector<std::string>> state = held(host, mark - STATE_LAG_MARKS, mark + 1, key);
        const std::vector<std::vector<std::string>> motion = held(host, mark - 1, mark + 1, key);
        std::string way;
        for (const std::vector<std::string>& line : state) way += "\n    host near the mark: " + joined(line);
        const std::string both = joined(words) + " / guest: " + joined(copy) + way;
        const bool same = std::any_of(state.begin(), state.end(), [&](const std::vector<std::string>& line) {
            return exact_part(line, measured) == exact_part(copy, measured);
        });
        double cx = 0, cy = 0;
        if (!same)
            found[key] = "host: " + both;
        else if (key == "fire" && !within(number(copy, "life"), motion, "life", LIFE_TOLERANCE))
            found[key] = "fire: " + both;
        else if (!std::isnan(number(copy, "health")) && !within(number(copy, "health"), state, "health", 0.0))
            found[key] = "health: " + both;
        else if (place_of(copy, cx, cy) && off_the_way(cx, cy, motion) > PLACE_TOLERANCE)
            found[key] = "place: " + both;
    }
    for (const auto& [key, words] : guest)
        if (!host.at(mark).count(key) && held(host, mark - STATE_LAG_MARKS, mark - 1, key).empty())
            found[key] = "only on the guest: " + joined(words);
    return found;
}

}  // namespace

TEST(WholeRunCoop, TwoPeersPlayANightAndANightmareOverABadLinkAndAgreeAfterTheGuestRejoins) {
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(LIMIT_SECONDS));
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
                      {"--role", "guest", "--address", "127.0.0.1:" + std::to_string(relay.port())},
                      resources);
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
        // The host's lines are read as they come, so that its pipe never fills and stalls it.
        while (!host.read_line(Clock::now() + std::chrono::milliseconds(1)).empty()) {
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
        << "host:\n"
        << host_run.output << host_run.errors << "\nguest:\n"
        << guest_run.output << guest_run.errors;
    ASSERT_EQ(guest_run.status, 0) << guest_run.errors;
    ASSERT_EQ(host_run.status, 0) << host_run.errors;

    std::printf("guest downstream in the Nightmare: %.0f bytes/s\n", downstream);
    RecordProperty("guest_downstream_bytes_per_second", static_cast<int>(downstream));
    EXPECT_GT(downstream, 0.0);
    // The run as both played it: the wood taken and fed, the Nightmare over, the seat taken again.
    EXPECT_TRUE(has_line(guest_lines, "took wood 8"));
    EXPECT_TRUE(has_line(guest_lines, "fed wood 3"));
    EXPECT_TRUE(has_line(host_lines, "nightmare over defeated 1"));
    const std::string cut = line_of(guest_lines, "cut off wood ");
    int cwood = -3;
    ASSERT_EQ(std::sscanf(cut.c_str(), "cut off wood %d", &cwood), 1) << guest_run.output;
    // Back in its seat: where the host kept the character, with its pack.
    const std::string back = line_of(host_lines, "back seat 2 ");
    const std::string own = line_of(guest_lines, "own ");
    double bx = 0, by = 0, ox = 0, oy = 0;
    int bwood = -1, owood = -2;
    ASSERT_EQ(std::sscanf(back.c_str(), "back seat 2 at %lf %lf wood %d", &bx, &by, &bwood), 3)
        << host_run.output;
    ASSERT_EQ(std::sscanf(own.c_str(), "own at %lf %lf wood %d", &ox, &oy, &owood), 3) << guest_run.output;
    EXPECT_EQ(owood, bwood);
    // Unless the character fell in the Nightmare (a slow machine draws it out), the pack is as the guest
    // left it and the character stands where it was left.
    if (!has_line(host_lines, "guest fell")) {
        EXPECT_EQ(bwood, cwood);
        EXPECT_LE(std::hypot(bx - ox, by - oy), 5.0) << back << " / " << own;
    }

    const std::map<long long, Digest> on_host = digests_of(host_lines);
    const std::map<long long, Digest> on_guest = digests_of(guest_lines);
    // A mark is compared when both peers took it at about the same clock (a long frame on either can carry
    // it past the mark). What differs at one mark only may be a change on its way (a spawn or a fall between
    // the two peers' looks); a difference that stands at two compared marks in a row is a divergence.
    std::map<std::string, std::string> last;
    int compared = 0;
    for (const auto& [mark, digest] : on_host) {
        auto copy = on_guest.find(mark);
        if (copy == on_guest.end() || !digest.count("clock") || !copy->second.count("clock")) continue;
        if (std::fabs(number(digest.at("clock"), "hours") - number(copy->second.at("clock"), "hours")) >
            HOURS_TOLERANCE)
            continue;
        ++compared;
        const std::map<std::string, std::string> now = differences(on_host, mark, copy->second);
        for (const auto& [key, what] : now)
            if (last.count(key)) ADD_FAILURE() << "mark " << mark << ": " << what;
        last = now;
    }
    EXPECT_GE(compared, 3) << "host:\n" << host_run.output << "\nguest:\n" << guest_run.output;
}
