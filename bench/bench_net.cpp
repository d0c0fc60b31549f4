#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/net/enet_multiplayer_peer.h"
#include "engine/net/multiplayer_api.h"
#include "engine/net/remote_call_packet.h"
#include "game/network/relay_wire.h"
#include "tests/game/network/fake_relay.h"

namespace {

using Clock = std::chrono::steady_clock;

// A client and a host over ENet on loopback, with a reliable call that the host answers by a reliable
// call back, polled as fast as a frame loop that does nothing else.
struct LoopbackCall {
    std::shared_ptr<ENetMultiplayerPeer> server = std::make_shared<ENetMultiplayerPeer>();
    std::shared_ptr<ENetMultiplayerPeer> client = std::make_shared<ENetMultiplayerPeer>();
    MultiplayerAPI host, guest;
    bool answered = false;

    // Empty once connected, else what failed.
    const char* open() {
        if (server->create_server(0, "127.0.0.1", 4, 4) != OK ||
            client->create_client("127.0.0.1", server->get_bound_port(), 4) != OK)
            return "cannot open loopback ENet";
        server->set_compression_enabled(true);
        client->set_compression_enabled(true);
        host.set_multiplayer_peer(server);
        guest.set_multiplayer_peer(client);
        MultiplayerAPI::RemoteCall ask{MultiplayerAPI::SENDER_ANY_PEER};
        MultiplayerAPI::RemoteCall answer{MultiplayerAPI::SENDER_HOST_ONLY};
        for (MultiplayerAPI* api : {&host, &guest}) {
            api->register_call("_ask", ask,
                               [this](const Array&) { host.rpc_id(host.get_remote_sender_id(), "_answer"); });
            api->register_call("_answer", answer, [this](const Array&) { answered = true; });
        }
        bool connected = false;
        guest.connected_to_server.connect([&connected] { connected = true; });
        return pump_until(connected) ? "" : "the client did not connect";
    }

    bool pump_until(const bool& flag) {
        auto end = Clock::now() + std::chrono::seconds(5);
        while (!flag && Clock::now() < end) {
            guest.poll();
            host.poll();
        }
        return flag;
    }

    // Microseconds from sending the call to hearing the answer, or a negative number when none came.
    double call() {
        answered = false;
        auto start = Clock::now();
        guest.rpc_id(1, "_ask");
        if (!pump_until(answered)) return -1.0;
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A reliable call from a client to the host over ENet on loopback, answered by a reliable call back:
// the time from sending to hearing the answer, for each of 1,000 calls. Reports the median and the 99th
// percentile in microseconds.
void BM_ReliableCallRoundTrip(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    LoopbackCall loop;
    if (const char* fault = loop.open(); *fault) {
        state.SkipWithError(fault);
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < calls; ++i) {
            const double us = loop.call();
            if (us < 0.0) {
                state.SkipWithError("a call went unanswered");
                return;
            }
            micros.push_back(us);
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_ReliableCallRoundTrip)
    ->Name("BM_ReliableCallRoundTrip/enet_loopback/calls")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One call carrying 50 arguments of the kinds co-op messages use: ten each of integers, reals, 2D
// vectors, short texts and interned names. Reports the packet's size in bytes and the time to encode it.
void BM_CallEncode(benchmark::State& state) {
    Array args;
    for (int i = 0; i < 10; ++i) {
        args.push_back(int64_t(1000 + i));
        args.push_back(0.25 * i);
        args.push_back(Vector2(100.0f + i, -40.5f));
        args.push_back(String("entity_") + std::to_string(i));
        args.push_back(StringName("wood"));
    }
    PackedByteArray bytes;
    for (auto _ : state) {
        RemoteCallPacket::encode("_state_update", args, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_CallEncode)->Name("BM_CallEncode/args/50");

// Two bare ENet hosts on loopback set up as ours are (the same MTU, channels and range coder), bouncing a
// reliable packet as large as our call and one as large as our answer, drained and answered in the same
// order as a poll of ours: the floor that a remote call by name can only approach.
struct BarePair {
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* to_server = nullptr;
    std::vector<uint8_t> ask, answer;
    bool answered = false;

    ~BarePair() {
        if (client) enet_host_destroy(client);
        if (server) enet_host_destroy(server);
    }

    static void drain(ENetHost* h, std::vector<ENetPeer*>* heard, bool* done) {
        ENetEvent e;
        while (enet_host_service(h, &e, 0) > 0) {
            if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
            if (heard) heard->push_back(e.peer);
            if (done) *done = true;
            enet_packet_destroy(e.packet);
        }
    }

    void poll() {
        drain(client, nullptr, &answered);
        std::vector<ENetPeer*> heard;
        drain(server, &heard, nullptr);
        for (ENetPeer* p : heard)
            enet_peer_send(p, 1, enet_packet_create(answer.data(), answer.size(), ENET_PACKET_FLAG_RELIABLE));
    }

    const char* open() {
        ENetAddress at{};
        if (enet_address_set_host_ip(&at, "127.0.0.1") != 0) return "no loopback address";
        at.port = 0;
        server = enet_host_create(&at, 4, 3 + 4, 0, 0);
        client = enet_host_create(nullptr, 1, 3 + 4, 0, 0);
        if (!server || !client) return "cannot open bare ENet hosts";
        for (ENetHost* h : {server, client}) {
            h->mtu = ENetMultiplayerPeer::MTU;
            for (size_t i = 0; i < h->peerCount; ++i) h->peers[i].mtu = ENetMultiplayerPeer::MTU;
            enet_host_compress_with_range_coder(h);
        }
        ENetAddress bound{};
        enet_socket_get_address(server->socket, &bound);
        at.port = bound.port;
        to_server = enet_host_connect(client, &at, 3 + 4, 0);
        if (!to_server) return "cannot connect bare ENet";
        auto end = Clock::now() + std::chrono::seconds(5);
        while (to_server->state != ENET_PEER_STATE_CONNECTED && Clock::now() < end) poll();
        return to_server->state == ENET_PEER_STATE_CONNECTED ? "" : "bare ENet did not connect";
    }

    double call() {
        answered = false;
        auto start = Clock::now();
        enet_peer_send(to_server, 1, enet_packet_create(ask.data(), ask.size(), ENET_PACKET_FLAG_RELIABLE));
        auto end = start + std::chrono::seconds(5);
        while (!answered && Clock::now() < end) poll();
        if (!answered) return -1.0;
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
};

// Our reliable call by name and the bare packet of the same size, taking turns call by call so that the
// machine's load weighs on both alike: the bare median / our median (at most about 1).
void BM_PeerRoundTrip(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    LoopbackCall loop;
    BarePair bare;
    PackedByteArray bytes;
    RemoteCallPacket::encode("_ask", Array(), bytes);
    bare.ask = bytes;
    RemoteCallPacket::encode("_answer", Array(), bytes);
    bare.answer = bytes;
    for (const char* fault : {loop.open(), bare.open()})
        if (*fault) {
            state.SkipWithError(fault);
            return;
        }
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int i = 0; i < calls; ++i) {
            const double a = loop.call();
            const double b = bare.call();
            if (a < 0.0 || b < 0.0) {
                state.SkipWithError("a call went unanswered");
                return;
            }
            ours.push_back(a);
            theirs.push_back(b);
        }
    }
    const double ours_median = median(ours);
    const double bare_median = median(theirs);
    state.counters["ratio_round_trip"] = bare_median / ours_median;
    state.counters["ours_median_us"] = ours_median;
    state.counters["bare_median_us"] = bare_median;
    state.counters["bytes"] = static_cast<double>(bare.ask.size());
}
BENCHMARK(BM_PeerRoundTrip)
    ->Name("BM_Peer/enet/round_trip/calls")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Sealing one full session datagram for the relay and opening one full datagram from it, the work the
// relay bridge does for every datagram of an online room each way. Real time per iteration.
void BM_RelayWireSealOpen(benchmark::State& state) {
    const size_t size = 1392;  // the largest session datagram the bridge carries
    const String session = "5f0c2a1e-9b7d-4c3e-8a61-0d2f4b6c8e10";
    const String member = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    FakeRelay relay;
    Dictionary ticket = relay.issue(session, member, member);
    FakeRelay::Ticket* keys = relay.ticket(ticket.get(Variant("ticket")).to_string());
    RelayWire wire;
    if (wire.setup(ticket) != OK || !keys) {
        state.SkipWithError("cannot set up the codec");
        return;
    }
    PackedByteArray payload = RelayWire::uuid_bytes(member);
    payload.resize(RelayWire::ID_SIZE + size, 0x5A);
    // The relay numbers its datagrams, and each number opens once: seal a batch ahead, outside the timing.
    std::vector<PackedByteArray> incoming(4096);
    size_t next = incoming.size();
    uint64_t opened = 0;
    for (auto _ : state) {
        if (next == incoming.size()) {
            state.PauseTiming();
            for (PackedByteArray& d : incoming)
                d = FakeRelay::seal_with(*keys, RelayWire::KIND_DATA, payload);
            next = 0;
            state.ResumeTiming();
        }
        PackedByteArray sealed = wire.pack(RelayWire::KIND_DATA, payload);
        benchmark::DoNotOptimize(sealed.data());
        opened += wire.unpack(incoming[next++]).has_value();
    }
    if (opened != static_cast<uint64_t>(state.iterations())) state.SkipWithError("a datagram did not open");
}
BENCHMARK(BM_RelayWireSealOpen)->Name("BM_RelayWire/seal_open/1392")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
