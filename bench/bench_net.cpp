#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/net/enet_multiplayer_peer.h"
#include "engine/net/multiplayer_api.h"
#include "engine/net/remote_call_packet.h"

namespace {

using Clock = std::chrono::steady_clock;

// A reliable call from a client to the host over ENet on loopback, answered by a reliable call back:
// the time from sending to hearing the answer, for each of 1,000 calls, polled as fast as a frame loop
// that does nothing else. Reports the median and the 99th percentile in microseconds.
void BM_ReliableCallRoundTrip(benchmark::State& state) {
    const int calls = static_cast<int>(state.range(0));
    auto server = std::make_shared<ENetMultiplayerPeer>();
    auto client = std::make_shared<ENetMultiplayerPeer>();
    if (server->create_server(0, "127.0.0.1", 4, 4) != OK ||
        client->create_client("127.0.0.1", server->get_bound_port(), 4) != OK) {
        state.SkipWithError("cannot open loopback ENet");
        return;
    }
    server->set_compression_enabled(true);
    client->set_compression_enabled(true);
    MultiplayerAPI host, guest;
    host.set_multiplayer_peer(server);
    guest.set_multiplayer_peer(client);
    bool answered = false;
    MultiplayerAPI::RemoteCall ask{MultiplayerAPI::SENDER_ANY_PEER};
    MultiplayerAPI::RemoteCall answer{MultiplayerAPI::SENDER_HOST_ONLY};
    for (MultiplayerAPI* api : {&host, &guest}) {
        api->register_call("_ask", ask,
                           [&host](const Array&) { host.rpc_id(host.get_remote_sender_id(), "_answer"); });
        api->register_call("_answer", answer, [&answered](const Array&) { answered = true; });
    }
    auto pump_until = [&](const bool& flag) {
        auto end = Clock::now() + std::chrono::seconds(5);
        while (!flag && Clock::now() < end) {
            guest.poll();
            host.poll();
        }
        return flag;
    };
    bool connected = false;
    guest.connected_to_server.connect([&] { connected = true; });
    if (!pump_until(connected)) {
        state.SkipWithError("the client did not connect");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < calls; ++i) {
            answered = false;
            auto start = Clock::now();
            guest.rpc_id(1, "_ask");
            if (!pump_until(answered)) {
                state.SkipWithError("a call went unanswered");
                return;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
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

}  // namespace

BENCHMARK_MAIN();
