#pragma once

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/variant.h"

// A simulated network for tests: several in-process peers exchange datagrams through it, each one
// delayed, lost, duplicated or overtaken as the link conditions of its channel say. Time is the
// process clock, so a test that drives a manual clock drives the network too. The random choices come
// from one seeded stream, so a run with the same seed loses the same datagrams.
class InProcessNetwork {
public:
    struct Conditions {
        uint32_t latency_ms = 0;  // one way
        uint32_t jitter_ms = 0;   // each datagram takes a further 0 .. jitter ms
        double loss = 0.0;        // chance that a datagram vanishes
        double duplicate = 0.0;   // chance that it arrives twice
        double reorder = 0.0;     // chance that it is held back by a further latency + jitter
    };

    // What one datagram carries; the peers give it meaning.
    struct Wire {
        uint8_t kind = 0;
        int channel = 0;
        uint8_t mode = 0;
        uint64_t seq = 0;
        PackedByteArray data;
    };

    explicit InProcessNetwork(uint32_t seed = 1);

    // The conditions of every channel without its own.
    void set_conditions(const Conditions& conditions) { _default = conditions; }
    void set_channel_conditions(int channel, const Conditions& conditions) {
        _channels[channel] = conditions;
    }
    const Conditions& conditions_of(int channel) const;
    // How long a peer waits for an acknowledgement before sending a reliable datagram again.
    uint64_t retry_ms(int channel) const;

    // Endpoints are named like addresses; a peer takes one when it starts and gives it back when closed.
    int open_endpoint(const String& name);
    int find_endpoint(const String& name) const;
    void close_endpoint(int endpoint);

    // Puts a datagram on the wire; `lossless` ones (the end of a connection) are delayed but never lost.
    void transmit(int from, int to, const Wire& wire, bool lossless = false);
    // Hands over, in arrival order, every datagram for `endpoint` due by now: (sender endpoint, wire).
    void take_due(int endpoint, std::vector<std::pair<int, Wire>>& out);

    uint64_t now_ms() const;
    uint64_t sent_count() const { return _sent; }
    uint64_t lost_count() const { return _lost; }

private:
    struct InFlight {
        uint64_t due = 0;
        uint64_t order = 0;
        int from = 0;
        int to = 0;
        Wire wire;
    };
    double _chance();

    Conditions _default;
    std::unordered_map<int, Conditions> _channels;
    std::unordered_map<String, int> _names;
    std::unordered_map<int, String> _open;
    std::vector<InFlight> _flight;
    std::mt19937 _random;
    int _next_endpoint = 1;
    uint64_t _order = 0;
    uint64_t _sent = 0;
    uint64_t _lost = 0;
};
