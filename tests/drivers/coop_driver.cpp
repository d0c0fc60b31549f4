// One peer of a co-op game in a process of its own, for the checks that run a host and a guest as two
// programs over loopback ENet: the real services and world, headless, on the real clock. It plays a
// scenario's part, prints what the check compares, and exits 0 when the part was played.
//
//   quorvel_coop_driver --role host|guest --port N --scenario NAME
//   quorvel_coop_driver --role host|guest --scenario online --api ORIGIN --certificate FILE [--code CODE]
//
// The host prints "port N" first, with the port it listens on (the system's choice for port 0). Every
// scenario begins with the lobby: the guest joins and readies, the host begins, and each peer prints its
// roster and party once both have launched.
//   lobby: nothing more.
//   play: a pile of wood lies beside the guest's place; the guest selects its third hotbar slot, interacts
//         and pings the atlas, and the host prints its copy of the guest's selected slot and pack.
//   ids: each peer prints its replication's id table, one line per tracked entity: id, kind, position.
//   rejoin: the host gives the guest's character 4 wood; once its pack shows them, the guest prints
//         "before at X Y wood N", leaves, joins again and, back in its seat, prints "own at X Y wood N".
//         The host prints "back seat S at X Y wood N" when the seat is taken again.
//   crash: as rejoin, but after "before" the guest hangs until it is killed; a guest started with
//         "return" on the same data folder then joins and prints "own" as above.
//   walk: the guest walks a loop around the fire with its keys and stops; it prints the largest correction
//         the host's word asked of it and where it stands, and the host prints where its copy stands.
//   sights: the host feeds its fire, fells a tree and turns the valley to the Nightmare; a little later each
//         peer prints its fire, the trees felled since the launch, the realm and the living spiders
//         (tests/drivers/coop_sights.h).
//   online: the lobby, met through the lobby service at ORIGIN (whose certificate FILE is trusted besides
//         the system's) and its relay: the host creates a room and prints "code CODE" first instead of
//         its port; the guest joins by CODE.
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "engine/input/input.h"
#include "engine/net/http_request.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/network/online_lobby.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/props/resource_pile.h"
#include "game/services/services.h"
#include "game/world/world.h"
#include "tests/drivers/coop_sights.h"

namespace {

constexpr double MAX_FRAME_SECONDS = 0.25;
// The host stays on after its launch for this long, so the guest's launch gets out before it leaves.
constexpr uint64_t HOST_LINGER_MS = 2000;
// In "play", the guest acts this long after its launch, and the host looks at its copy this long after.
constexpr uint64_t GUEST_ACTS_MS = 300;
constexpr uint64_t HOST_LOOKS_MS = 2500;
// Where the pile lies: beside the second player's place, within its reach.
const Vector2 PILE_AT(150.0f, 110.0f);
constexpr int64_t PILE_WOOD = 3;
// In "walk", the legs of the guest's loop around the fire, each held for its time; then it stands, and each
// peer prints where the guest's character is once both have had time to settle.
struct Leg {
    const char* action;
    uint64_t ms;
};
constexpr Leg LOOP[] = {{"move_up", 900}, {"move_left", 1300}, {"move_down", 900}, {"move_right", 1300}};
constexpr uint64_t WALK_STANDS_MS = GUEST_ACTS_MS + 900 + 1300 + 900 + 1300;
constexpr uint64_t WALK_PRINTS_MS = WALK_STANDS_MS + 1500;

struct Options {
    bool host = false;
    int port = 0;
    std::string scenario;
    std::string api;
    std::string certificate;
    std::string code;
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
        } else if (key == "--api") {
            out.api = value;
        } else if (key == "--certificate") {
            out.certificate = value;
        } else if (key == "--code") {
            out.code = value;
        } else {
            return false;
        }
    }
    if (argc % 2 != 1 || (role != "host" && role != "guest")) return false;
    out.host = role == "host";
    if (out.scenario == "online") return !out.api.empty() && (out.host || !out.code.empty());
    return out.scenario == "lobby" || out.scenario == "play" || out.scenario == "ids" ||
           out.scenario == "rejoin" || out.scenario == "crash" || out.scenario == "return" ||
           out.scenario == "walk" || out.scenario == "sights";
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

// The host's copy of the guest's character: its selected slot and what its pack holds.
void print_copy(const Session& session) {
    if (session.actors.size() < 2) return;
    const auto& [key, ref] = session.actors[1];
    const Player* copy = ref.get();
    if (!copy) return;
    std::printf("copy %lld selected %lld\n", static_cast<long long>(key),
                static_cast<long long>(copy->selected_slot));
    std::printf("copy %lld wood %d\n", static_cast<long long>(key), copy->inventory->count(Items::WOOD));
    std::fflush(stdout);
}

// The net ids this peer's replication gave, in tracking order, with what each names and where it stands:
// the count and a digest of the whole table, then the lines of the players and the named children (the
// whole table would fill the pipe the check reads only at the end).
void print_ids(const Session& session) {
    Node* world = session.world.get();
    auto* replication = world ? world->get_node_as<Replication>("Replication") : nullptr;
    if (!replication) return;
    uint64_t digest = 1469598103934665603ull;
    size_t count = 0;
    for (const String& id : replication->tracked_ids()) {
        Node* object = replication->tracked(id);
        if (!object) continue;
        auto* body = dynamic_cast<Node2D*>(object);
        const Vector2 at = body ? body->get_global_position() : Vector2();
        const std::string line =
            fmt::format("id {} kind {} at {:.1f} {:.1f}", id, object->get_class().str(), at.x, at.y);
        for (unsigned char c : line + "\n") digest = (digest ^ c) * 1099511628211ull;
        ++count;
        if (id.rfind("i", 0) != 0) std::printf("%s\n", line.c_str());
    }
    std::printf("ids %zu digest %016llx\n", count, static_cast<unsigned long long>(digest));
    std::fflush(stdout);
}

// What the host gives the guest's character in the rejoining scenarios.
constexpr int64_t GIVEN_WOOD = 4;
// The rejoining guest looks at its own character once replication had this long to bring it back.
constexpr uint64_t SETTLE_MS = 1500;

void print_character(const char* what, const Player& player) {
    const Vector2 at = player.get_global_position();
    std::printf("%s at %.1f %.1f wood %d\n", what, at.x, at.y, player.inventory->count(Items::WOOD));
    std::fflush(stdout);
}

// The host's copy of the guest's character once its seat is present under another id than the seat's.
const Player* retaken(const Session& session) {
    for (const auto& [key, ref] : session.actors) {
        const Player* actor = ref.get();
        if (actor && key != Session::HOST_PEER && key != actor->seat && !session.is_absent(key) &&
            session.ready_peers.has(Variant(key)))
            return actor;
    }
    return nullptr;
}

Player* own_character(const Session& session) {
    Node* world = session.world.get();
    return world ? world->get_node_as<Player>("Entities/Player") : nullptr;
}

// The guest's key for the loop at this time since the launch, or none before and after it.
const char* walk_action(uint64_t since) {
    if (since < GUEST_ACTS_MS) return nullptr;
    uint64_t at = GUEST_ACTS_MS;
    for (const Leg& leg : LOOP) {
        if (since < at + leg.ms) return leg.action;
        at += leg.ms;
    }
    return nullptr;
}

void hold_only(const char* action) {
    Input* input = Input::get_singleton();
    for (const Leg& leg : LOOP)
        if (!action || std::string(leg.action) != action) input->action_release(leg.action);
    if (action && !input->is_action_pressed(action)) input->action_press(action);
}

Player* guest_character(const Session& session) {
    for (const auto& [key, ref] : session.actors)
        if (key != Session::HOST_PEER) return ref.get();
    return nullptr;
}

void lay_pile(Node* world) {
    Node* entities = world ? world->get_node_or_null("Entities") : nullptr;
    if (!entities) return;
    ResourcePile* pile = ResourcePile::of(Items::WOOD, PILE_WOOD);
    pile->set_position(PILE_AT);
    entities->add_child(pile);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: quorvel_coop_driver --role host|guest --port N --scenario NAME\n"
                     "       quorvel_coop_driver --role host|guest --scenario online --api ORIGIN "
                     "--certificate FILE [--code CODE]\n");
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
    const bool online = options.scenario == "online";
    if (online) {
        HTTPRequest::extra_trusted_certificates = options.certificate;
        session->online->API = options.api;
        session->online->open(options.host ? std::string() : options.code);
    } else {
        Error opened = options.host ? session->host(options.port, "127.0.0.1")
                                    : session->join("127.0.0.1", options.port);
        if (opened != OK) {
            std::fprintf(stderr, "quorvel_coop_driver: could not open the session (error %d)\n",
                         static_cast<int>(opened));
            return 1;
        }
        if (options.host) {
            std::printf("port %d\n", session->server_port());
            std::fflush(stdout);
        }
    }
    bool told_code = false;

    const bool play = options.scenario == "play";
    // The scenarios in which the guest's seat is left and taken again.
    const bool seats =
        options.scenario == "rejoin" || options.scenario == "crash" || options.scenario == "return";
    bool left = false;
    uint64_t back_at = 0;
    const bool walk = options.scenario == "walk";
    double largest_correction = 0.0;
    double walked = 0.0;
    Vector2 last_place;
    bool printed_walk = false;
    const bool sights = options.scenario == "sights";
    CoopSights sight;
    bool sight_acted = false;
    bool sight_printed = false;
    bool asked_ready = false;
    bool acted = false;
    bool looked = false;
    uint64_t launched_at = 0;
    uint64_t last = Clock::get_ticks_usec();
    while (!tree.is_quit_requested()) {
        const uint64_t now = Clock::get_ticks_usec();
        tree.advance(std::min(MAX_FRAME_SECONDS, static_cast<double>(now - last) / 1e6));
        last = now;
        // An online room opens its session only once the service and the relay have answered.
        if (!session->active && !(online && session->online->enabled)) {
            std::fprintf(stderr, "quorvel_coop_driver: the session ended: %s\n", session->status.c_str());
            return 1;
        }
        if (online && options.host && !told_code && !session->online->busy) {
            std::printf("code %s\n", session->online->code.c_str());
            std::fflush(stdout);
            told_code = true;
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
            if (options.scenario == "ids") print_ids(*session);
            if (sights) sight.launched(*session);
            if (seats && options.host && session->actors.size() == 2) {
                if (Player* guest = session->actors[1].second.get())
                    guest->inventory->add(Items::WOOD, GIVEN_WOOD);
            }
            if (play || walk)
                lay_pile(session->world.get());
            else if (!seats && !sights && !options.host)
                break;
        }
        const uint64_t since = launched_at != 0 ? Clock::get_ticks_msec() - launched_at : 0;
        if (play && launched_at != 0 && !options.host && !acted && since >= GUEST_ACTS_MS) {
            acted = true;
            Player* own = session->world ? session->world->get_node_as<Player>("Entities/Player") : nullptr;
            if (own) {
                own->select_slot(2);
                own->interact_with_focus();
            }
            session->ping(Vector2(300.0f, -200.0f));
        }
        if (play && options.host && launched_at != 0 && !looked && since >= HOST_LOOKS_MS) {
            looked = true;
            print_copy(*session);
        }
        if (walk && launched_at != 0) {
            Player* character = guest_character(*session);
            if (!options.host) {
                hold_only(walk_action(since));
                if (character) {
                    largest_correction =
                        std::max(largest_correction, static_cast<double>(character->pending_correction().length()));
                    if (last_place != Vector2()) walked += character->get_global_position().distance_to(last_place);
                    last_place = character->get_global_position();
                }
            }
            if (character && !printed_walk && since >= WALK_PRINTS_MS) {
                printed_walk = true;
                const Vector2 at = character->get_global_position();
                if (!options.host) std::printf("walked %.0f largest correction %.2f\n", walked, largest_correction);
                std::printf("guest at %.2f %.2f\n", at.x, at.y);
                std::fflush(stdout);
            }
        }
        if (sights && launched_at != 0) {
            if (options.host && !sight_acted && since >= CoopSights::HOST_ACTS_MS) {
                sight_acted = true;
                if (!sight.act(*session)) {
                    std::fprintf(stderr, "quorvel_coop_driver: the host's world lacks a fire, a tree or a character\n");
                    return 1;
                }
            }
            if (!sight_printed && since >= (options.host ? CoopSights::HOST_LOOKS_MS : CoopSights::GUEST_LOOKS_MS)) {
                sight_printed = true;
                sight.print(*session);
            }
        }
        if (seats && launched_at != 0) {
            if (options.host) {
                if (back_at == 0) {
                    if (const Player* guest = retaken(*session)) {
                        std::printf("back seat %lld", static_cast<long long>(guest->seat));
                        print_character("", *guest);
                        back_at = Clock::get_ticks_msec();
                    }
                } else if (Clock::get_ticks_msec() - back_at >= SETTLE_MS + HOST_LINGER_MS) {
                    // The guest looks at itself SETTLE_MS after its pack came back, and then leaves first.
                    break;
                }
            } else if (Player* own = own_character(*session);
                       own && own->inventory->count(Items::WOOD) == GIVEN_WOOD) {
                if (back_at == 0) back_at = Clock::get_ticks_msec();
                if (Clock::get_ticks_msec() - back_at >= SETTLE_MS) {
                    if (options.scenario == "return" || left) {
                        print_character("own", *own);
                        break;
                    }
                    print_character("before", *own);
                    // A hung machine: no more frames, until the check kills it.
                    while (options.scenario == "crash") std::this_thread::sleep_for(std::chrono::seconds(1));
                    session->disconnect_session();
                    left = true;
                    back_at = 0;
                    launched_at = 0;
                    if (session->join("127.0.0.1", options.port) != OK) return 1;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // The guest leaves first, once its commands are out; the host leaves after it has looked.
        const uint64_t stay = sights         ? (options.host ? CoopSights::HOST_LOOKS_MS + HOST_LINGER_MS
                                                         : CoopSights::GUEST_LOOKS_MS + 500)
                              : walk         ? WALK_PRINTS_MS + (options.host ? HOST_LINGER_MS : 500)
                              : !play        ? HOST_LINGER_MS
                              : options.host ? HOST_LOOKS_MS + HOST_LINGER_MS
                                             : GUEST_ACTS_MS + 1000;
        if (launched_at != 0 && since >= stay) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    session->disconnect_session();
    return 0;
}
