#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/enet_multiplayer_peer.h"
#include "engine/net/multiplayer_api.h"
#include "engine/net/remote_call_packet.h"
#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "game/game_scenes.h"
#include "game/network/relay_wire.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"
#include "game/world/world.h"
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
            // An answer that cannot be sent leaves `call` waiting in vain, which it reports.
            const auto reply = [this](const Array&) {
                (void)host.rpc_id(host.get_remote_sender_id(), "_answer");
            };
            if (api->register_call("_ask", ask, reply) != OK ||
                api->register_call("_answer", answer, [this](const Array&) { answered = true; }) != OK)
                return "the calls could not be registered";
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
        if (guest.rpc_id(1, "_ask") != OK || !pump_until(answered)) return -1.0;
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
    if (RemoteCallPacket::encode("_state_update", args, bytes) != OK) {
        state.SkipWithError("the call does not encode");
        return;
    }
    for (auto _ : state) {
        (void)RemoteCallPacket::encode("_state_update", args, bytes);  // it encoded above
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
    if (RemoteCallPacket::encode("_ask", Array(), bare.ask) != OK ||
        RemoteCallPacket::encode("_answer", Array(), bare.answer) != OK) {
        state.SkipWithError("the calls do not encode");
        return;
    }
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

namespace {

// ---- co-op replication ----

// One guest of the replication benchmark: a program on loopback ENet that registers, readies, reports
// its world loaded when told to begin, and counts what the host's replication sends it.
struct CountingGuest {
    std::shared_ptr<ENetMultiplayerPeer> peer = std::make_shared<ENetMultiplayerPeer>();
    MultiplayerAPI api;
    bool readied = false;
    bool launched = false;
    bool synced = false;
    uint64_t bytes_at_sync = 0;  // ENet's received bytes once the first full state has arrived
    size_t initial_bytes = 0;    // the encoded first full state
    int64_t motion_calls = 0;

    const char* open(int port, const char* name) {
        if (peer->create_client("127.0.0.1", port, Session::CHANNELS) != OK) return "cannot open a guest";
        peer->set_compression_enabled(true);
        api.set_multiplayer_peer(peer);
        auto hear = [this](const char* call, MultiplayerPeer::TransferMode mode, int channel,
                           MultiplayerAPI::Handler handler) {
            MultiplayerAPI::RemoteCall config;
            config.sender = MultiplayerAPI::SENDER_ANY_PEER;
            config.transfer = mode;
            config.channel = channel;
            config.max_args = 8;
            // Constant names and shapes: a refusal would leave a call unheard and the run never ready.
            (void)api.register_call(StringName(call), config, std::move(handler));
        };
        using MP = MultiplayerPeer;
        hear("_register", MP::TRANSFER_MODE_RELIABLE, 0, [](const Array&) {});
        hear("_ready_request", MP::TRANSFER_MODE_RELIABLE, 0, [](const Array&) {});
        hear("_loaded", MP::TRANSFER_MODE_RELIABLE, 0, [](const Array&) {});
        // Ready once the host has taken the registration, which the roster shows. A send the transport
        // refuses leaves the guest unready or unloaded, which the wait for the launch gives up on.
        hear("_roster", MP::TRANSFER_MODE_RELIABLE, 0, [this](const Array&) {
            if (!readied) (void)api.rpc_id(Session::HOST_PEER, StringName("_ready_request"), Array{true});
            readied = true;
        });
        hear("_begin", MP::TRANSFER_MODE_RELIABLE, 0,
             [this](const Array&) { (void)api.rpc_id(Session::HOST_PEER, StringName("_loaded")); });
        hear("_launch", MP::TRANSFER_MODE_RELIABLE, 0, [this](const Array&) { launched = true; });
        for (const char* quiet : {"_player_hurt", "show_letter", "action_result", "_ping", "_end", "_told_to_leave"})
            hear(quiet, MP::TRANSFER_MODE_RELIABLE, 0, [](const Array&) {});
        hear("_ui_sound", MP::TRANSFER_MODE_UNRELIABLE, 4, [](const Array&) {});
        hear("_fx", MP::TRANSFER_MODE_UNRELIABLE, Replication::FX_CHANNEL, [](const Array&) {});
        hear("_motion", MP::TRANSFER_MODE_UNRELIABLE, Replication::MOTION_CHANNEL,
             [this](const Array&) { ++motion_calls; });
        hear("_state_update", MP::TRANSFER_MODE_RELIABLE, 0, [this](const Array& args) {
            if (synced || args.size() != 6 || !args[5].to_bool()) return;
            synced = true;
            bytes_at_sync = peer->get_received_bytes();
            PackedByteArray bytes;
            if (RemoteCallPacket::encode(Replication::STATE_UPDATE, args, bytes) == OK) initial_bytes = bytes.size();
        });
        std::string shown(name);
        api.connected_to_server.connect([this, shown] {
            (void)api.rpc_id(Session::HOST_PEER, StringName("_register"),
                             Array{Session::PROTOCOL, String(shown), Variant(StringName("ranger"))});
        });
        return "";
    }
};

// The generated world at the height of a night-29 Nightmare, hosted for four guests on loopback ENet
// with compression on: the wave has risen about the camp and hunts the party, which stands still. Ten
// seconds of the game's time after every guest has its first state; the figures are ENet's bytes to one
// guest per second of play, the host's replication tick, and the size of the first full state.
void BM_Replication_Night29(benchmark::State& state) {
    register_game_scenes();
    Random::seed_shared(29);
    double wire_per_s = 0.0, mean_us = 0.0, worst_us = 0.0, initial = 0.0, unfinished = 0.0, spiders = 0.0;
    for (auto _ : state) {
        SceneTree tree;
        Services::install(tree);
        Session* session = Services::session(&tree);
        // The run begins by reloading the world scene, as the game does.
        if (tree.change_scene(World::SCENE) != OK || session->host(0, "127.0.0.1") != OK) {
            state.SkipWithError("cannot host");
            return;
        }
        std::vector<std::unique_ptr<CountingGuest>> guests;
        for (const char* name : {"Ash", "Oak", "Elm", "Yew"}) {
            guests.push_back(std::make_unique<CountingGuest>());
            if (*guests.back()->open(session->server_port(), name)) {
                state.SkipWithError("cannot open a guest");
                return;
            }
        }
        auto pump = [&] {
            for (auto& g : guests) g->api.poll();
            tree.advance(SceneTree::PHYSICS_STEP);
        };
        auto all = [&](bool CountingGuest::*flag) {
            return std::all_of(guests.begin(), guests.end(), [&](const auto& g) { return (*g).*flag; });
        };
        const auto give_up = Clock::now() + std::chrono::seconds(40);
        bool started = false;
        while (!all(&CountingGuest::launched) && Clock::now() < give_up) {
            pump();
            if (!started && session->roster.size() == 5 && session->can_start()) {
                session->start();
                started = true;
            }
        }
        Node* world = session->world.get();
        auto* replication = world ? world->get_node_as<Replication>("Replication") : nullptr;
        auto* wave = world ? world->get_node_as<NightmareWave>("NightmareWave") : nullptr;
        if (!replication || !wave) {
            state.SkipWithError("the party did not launch");
            return;
        }
        wave->level = 29;
        Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
        while (!all(&CountingGuest::synced) && Clock::now() < give_up) pump();
        // The wave climbs to its height before the measure begins.
        for (int i = 0; i < 3 * SceneTree::PHYSICS_TICKS_PER_SECOND; ++i) pump();
        for (auto& g : guests) g->bytes_at_sync = g->peer->get_received_bytes();
        const int ticks = 10 * SceneTree::PHYSICS_TICKS_PER_SECOND;
        int64_t sampled = 0;
        double total = 0.0, worst = 0.0;
        for (int i = 0; i < ticks; ++i) {
            const int64_t before = replication->tick_count();
            pump();
            if (replication->tick_count() == before) continue;
            total += replication->last_tick_usec();
            worst = std::max(worst, replication->last_tick_usec());
            ++sampled;
        }
        // What is still on its way arrives before the bytes are counted.
        for (int i = 0; i < 10; ++i) {
            for (auto& g : guests) g->api.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        uint64_t bytes = 0;
        for (auto& g : guests) bytes += g->peer->get_received_bytes() - g->bytes_at_sync;
        wire_per_s += static_cast<double>(bytes) / guests.size() / (ticks * SceneTree::PHYSICS_STEP);
        mean_us += sampled ? total / static_cast<double>(sampled) : 0.0;
        worst_us = std::max(worst_us, worst);
        initial = std::max(initial, static_cast<double>(guests.front()->initial_bytes));
        unfinished += all(&CountingGuest::synced) ? 0.0 : 1.0;
        spiders += static_cast<double>(wave->remaining);
        session->disconnect_session();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["wire_bytes_per_client_s"] = wire_per_s / runs;
    state.counters["mean_tick_us"] = mean_us / runs;
    state.counters["worst_tick_us"] = worst_us;
    state.counters["initial_state_bytes"] = initial;
    state.counters["spiders"] = spiders / runs;
    state.counters["unfinished"] = unfinished;
}
BENCHMARK(BM_Replication_Night29)
    ->Name("BM_Replication/night29/clients4")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
