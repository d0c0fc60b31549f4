// One peer of a co-op game in a process of its own, for the checks that run a host and a guest as two
// programs over loopback ENet: the real services and world, headless, on the real clock. It plays a
// scenario's part, prints what the check compares, and exits 0 when the part was played.
//
//   quorvel_coop_driver --role host|guest --port N --scenario NAME
//
// The host prints "port N" first, with the port it listens on (the system's choice for port 0).
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/world/world.h"

namespace {

constexpr double MAX_FRAME_SECONDS = 0.25;
// The host stays on after its launch for this long, so the guest's launch gets out before it leaves.
constexpr uint64_t HOST_LINGER_MS = 2000;

struct Options {
    bool host = false;
    int port = 0;
    std::string scenario;
};

bool parse(int argc, char** argv, Options& out) {
    std::string role;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--role") {
            role = value;
        } else if (key == "--port") {
            char* end = nullptr;
            long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 0 || port > 65535) return false;
            out.port = static_cast<int>(port);
        } else if (key == "--scenario") {
            out.scenario = value;
        } else {
            return false;
        }
    }
    if (argc % 2 != 1 || (role != "host" && role != "guest")) return false;
    out.host = role == "host";
    return out.scenario == "lobby";
}

// The roster and the party as this peer holds them, one line each, the same on every peer of a run.
void print_party(const Session& session) {
    for (int64_t i = 0; i < session.roster.size(); ++i) {
        const Dictionary member = session.roster.value_at(i).to_dictionary();
        std::printf("member %lld seat %lld name %s role %s ready %s\n",
                    static_cast<long long>(session.roster.key_at(i).to_int()),
                    static_cast<long long>(member.get("seat").to_int()),
                    member.get("name").to_string().c_str(), member.get("role").to_string().c_str(),
                    member.get("ready").to_bool() ? "true" : "false");
    }
    for (const auto& [key, ref] : session.actors) {
        const Player* actor = ref.get();
        if (!actor) continue;
        const Vector2 at = actor->get_global_position();
        std::printf("actor %lld seat %lld role %s at %.1f %.1f\n", static_cast<long long>(key),
                    static_cast<long long>(actor->seat), actor->role.str().c_str(), at.x, at.y);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: quorvel_coop_driver --role host|guest --port N --scenario lobby\n");
        return 2;
    }
    register_game_scenes();
    SceneTree tree;
    Services::install(tree);
    Session* session = Services::session(&tree);
    if (!session || tree.change_scene(World::SCENE) != OK) {
        std::fprintf(stderr, "quorvel_coop_driver: the game's services or world are missing\n");
        return 1;
    }
    session->display_name = options.host ? "Host" : "Guest";
    session->calling = options.host ? StringName("ranger") : StringName("cleric");
    Error opened =
        options.host ? session->host(options.port, "127.0.0.1") : session->join("127.0.0.1", options.port);
    if (opened != OK) {
        std::fprintf(stderr, "quorvel_coop_driver: could not open the session (error %d)\n",
                     static_cast<int>(opened));
        return 1;
    }
    if (options.host) {
        std::printf("port %d\n", session->server_port());
        std::fflush(stdout);
    }

    bool asked_ready = false;
    uint64_t launched_at = 0;
    uint64_t last = Clock::get_ticks_usec();
    while (!tree.is_quit_requested()) {
        const uint64_t now = Clock::get_ticks_usec();
        tree.advance(std::min(MAX_FRAME_SECONDS, static_cast<double>(now - last) / 1e6));
        last = now;
        if (!session->active) {
            std::fprintf(stderr, "quorvel_coop_driver: the session ended: %s\n", session->status.c_str());
            return 1;
        }
        if (options.host && !session->playing && session->roster.size() == 2 && session->can_start())
            session->start();
        if (!options.host && !asked_ready && session->roster.size() == 2) {
            session->set_ready(true);
            asked_ready = true;
        }
        const bool launched = session->playing && session->world && !tree.is_paused();
        if (launched && launched_at == 0) {
            print_party(*session);
            launched_at = Clock::get_ticks_msec();
            if (!options.host) break;
        }
        if (launched_at != 0 && Clock::get_ticks_msec() - launched_at >= HOST_LINGER_MS) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    session->disconnect_session();
    return 0;
}
