/*
 * Keeps datagrams in _flight until the addressee collects them. transmit makes the random draws
 * and stamps a due time and a running number; take_due later removes what the clock has reached
 * and sorts it, so nothing arrives unless the receiver asks. _names and _open mirror each other
 * and must change together.
 */
#include "engine/net/in_process_network.h"

#include <algorithm>

#include "engine/core/clock.h"

InProcessNetwork::InProcessNetwork(uint32_t seed) : _random(seed) {}

const InProcessNetwork::Conditions& InProcessNetwork::conditions_of(int channel) const {
    auto it = _channels.find(channel);
    return it == _channels.end() ? _default : it->second;
}

uint64_t InProcessNetwork::retry_ms(int channel) const {
    const Conditions& c = conditions_of(channel);
    // Longest ordinary round trip plus 10 ms: latency 50 and jitter 10 give 130. An answer held
    // back by reordering can take longer and cause a resend.
    return 2ull * (c.latency_ms + c.jitter_ms) + 10;
}

int InProcessNetwork::open_endpoint(const String& name) {
    if (_names.count(name)) return 0;
    int id = _next_endpoint++;
    _names[name] = id;
    _open[id] = name;
    return id;
}

int InProcessNetwork::find_endpoint(const String& name) const {
    auto it = _names.find(name);
    return it == _names.end() ? 0 : it->second;
}

void InProcessNetwork::close_endpoint(int endpoint) {
    auto it = _open.find(endpoint);
    if (it == _open.end()) return;
    _names.erase(it->second);
    _open.erase(it);
    std::erase_if(_flight, [endpoint](const InFlight& f) { return f.to == endpoint; });
}

uint64_t InProcessNetwork::now_ms() const {
    return Clock::get_ticks_msec();
}

double InProcessNetwork::_chance() {
    // 24 bits of the stream, so the same seed gives the same draws with every standard library.
    return static_cast<double>(_random() >> 8) / static_cast<double>(1u << 24);
}

void InProcessNetwork::transmit(int from, int to, const Wire& wire, bool lossless) {
    if (!_open.count(to)) return;
    ++_sent;
    const Conditions& c = conditions_of(wire.channel);
    // Draws are made only for conditions that are set, so switching one on shifts the later draws
    // of the same seed.
    if (!lossless && c.loss > 0 && _chance() < c.loss) {
        ++_lost;
        return;
    }
    int copies = (!lossless && c.duplicate > 0 && _chance() < c.duplicate) ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        uint64_t delay = c.latency_ms;
        if (c.jitter_ms) delay += static_cast<uint64_t>(_chance() * (c.jitter_ms + 1));
        if (!lossless && c.reorder > 0 && _chance() < c.reorder) delay += c.latency_ms + c.jitter_ms + 1;
        _flight.push_back({now_ms() + delay, ++_order, from, to, wire});
    }
}

void InProcessNetwork::take_due(int endpoint, std::vector<std::pair<int, Wire>>& out) {
    const uint64_t now = now_ms();
    std::vector<InFlight> due;
    for (auto it = _flight.begin(); it != _flight.end();) {
        if (it->to == endpoint && it->due <= now) {
            due.push_back(std::move(*it));
            it = _flight.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(due.begin(), due.end(), [](const InFlight& a, const InFlight& b) {
        // Equal due times fall back on sending order, which keeps a link without jitter or
        // reordering in sequence.
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (InFlight& f : due) out.emplace_back(f.from, std::move(f.wire));
}
