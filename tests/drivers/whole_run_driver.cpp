// One peer of a whole co-op run in a process of its own: the game's world with its menu, session and
// replication, headless on the real clock, played through the menu's pages and the player's own input.
//
//   quorvel_whole_run_driver --role host --port N
//   quorvel_whole_run_driver --role guest --address HOST:PORT
//
// Both go from the title to the calling hall, choose a calling and open the lobby page: the host hosts on
// port N, the guest joins at the address. In the run the host lays a pile of wood beside the guest; the
// guest takes the wood and feeds the fire with part of it, and then the host hastens the night. At the next
// night the host brings the Nightmare (unless it rose by itself) and both swing at the fire until it is over.
// A guest that hears nothing from the host for a while (its link was cut) leaves from the pause page, joins
// again from the lobby page and is back in its seat. Then, at each mark of the run's clock, each peer prints
// its digest (see coop_digest.h): the host its own state, the guest its copies. The guest leaves after its
// marks, the host once the guest has left, and both exit 0.
//
// Lines: "hosting" (host), "party ..." at the launch, "took wood N" and "fed wood N" (guest),
// "nightmare night N" (host) and "nightmare seen" (guest), "nightmare over defeated N" (host),
// "cut off wood N" and "own at X Y wood N" (guest), "guest fell" and "back seat S at X Y wood N" (host), the
// marks, "done".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "engine/input/input.h"
#include "engine/input/input_event_action.h"
#include "engine/net/enet_multiplayer_peer.h"
#include "engine/net/multiplayer_api.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/spin_box.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/network/lobby_panel.h"
#include "game/network/session.h"
#include "game/props/resource_pile.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"
#include "game/ui/game_menu.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/drivers/coop_digest.h"

namespace {

constexpr double MAX_FRAME_SECONDS = 0.25;
// The pile the host lays beside the guest's place, and what the guest feeds of it.
const Vector2 PILE_AT(150.0f, 110.0f);
constexpr int PILE_WOOD = 8;
constexpr int FED_WOOD = static_cast<int>(Campfire::FEED_STEP);
// The guest takes the pile this long after the launch, and feeds standing this near the fire.
constexpr uint64_t TAKE_MS = 1000;
constexpr float FEED_REACH = static_cast<float>(Player::INTERACT_RANGE) - 20.0f;
constexpr uint64_t FEED_WAIT_MS = 2000;
// A feeding that came to nothing is asked again this much later: the answer of one that did may be held up
// on the link for seconds, and a second feeding would take the rest of the wood.
constexpr uint64_t FEED_RETRY_MS = 5000;
// The night runs this many times as fast, so one passes in a quarter of a minute.
constexpr double HASTE = 11.0;
const StringName HASTE_SOURCE{"whole_run"};
// A guest that has taken nothing off the wire for this long has lost its link; more than the input
// silence after which its seat may be taken again.
constexpr uint64_t CUT_SILENCE_MS = Session::SEAT_STALE_MS + 3000;
// The marks: every MARK_HOURS of the run's clock (1.4 s at its own pace). The host takes them from
// SETTLE_MS after the seat was taken again and the Nightmare was over (or NIGHTMARE_LIMIT_MS after the
// seat, whichever first) until the guest has left, at most HOST_MARKS; the guest takes GUEST_MARKS once
// its whole state has come back, and leaves.
constexpr double MARK_HOURS = 0.1;
constexpr int GUEST_MARKS = 16;
constexpr int HOST_MARKS = 120;
constexpr uint64_t SETTLE_MS = 3000;
constexpr uint64_t NIGHTMARE_LIMIT_MS = 60000;
// The rejoined guest looks at itself once replication had this long to bring its state back.
constexpr uint64_t REJOIN_SETTLE_MS = 1500;

const char* const MOVES[] = {"move_up", "move_down", "move_left", "move_right"};

struct Options {
    bool host = false;
    int port = 0;
    std::string address;
};

bool parse(int argc, char** argv, Options& out) {
    std::string role;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--role") {
            role = value;
        } else if (key == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || port < 1024 || port > 65535) return false;
            out.port = static_cast<int>(port);
        } else if (key == "--address") {
            out.address = value;
        } else {
            return false;
        }
    }
    out.host = role == "host";
    if (argc % 2 != 1) return false;
    return out.host ? out.port != 0 : role == "guest" && !out.address.empty();
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The visible button of `node` with this caption, depth first.
Button* find_button(Node* node, const String& text) {
    if (auto* control = object_cast<Control>(node); control && !control->is_visible()) return nullptr;
    if (auto* button = object_cast<Button>(node); button && button->get_text() == text) return button;
    for (Node* child : node->get_children())
        if (Button* found = find_button(child, text)) return found;
    return nullptr;
}

// A press of a shown, enabled button, as a pointer gives it; false when there is none to press.
bool press(Button* button) {
    if (!button || !button->is_visible_in_tree() || button->is_disabled()) return false;
    button->pressed.emit();
    return true;
}

GameMenu* menu_of(SceneTree& tree) {
    Node* world = tree.get_current_scene();
    return world ? world->get_node_as<GameMenu>("GameMenu") : nullptr;
}

// From the title: the calling hall, the calling, the lobby page in direct mode with the name; then
// hosting on `port` or joining at `address`. False when a step found nothing to press.
bool open_lobby(SceneTree& tree, const Options& options) {
    GameMenu* menu = menu_of(tree);
    if (!menu || menu->get_page() != GameMenu::TITLE || !press(find_button(menu, "PLAY"))) return false;
    menu->get_hall()->show_calling(options.host ? StringName("ranger") : StringName("cleric"));
    if (!press(find_button(menu, "Play online"))) return false;
    LobbyPanel* page = menu->get_lobby_page();
    page->mode->select(LobbyPanel::DIRECT);
    page->mode->item_selected.emit(LobbyPanel::DIRECT);
    page->nickname->set_text(options.host ? "Host" : "Guest");
    if (options.host) {
        page->port->set_value(options.port);
        return press(page->host_button);
    }
    page->address->set_text(options.address);
    return press(page->join_button);
}

LobbyPanel* lobby_page(SceneTree& tree) {
    GameMenu* menu = menu_of(tree);
    return menu && menu->get_lobby_dialog()->is_visible() ? menu->get_lobby_page() : nullptr;
}

void tap(SceneTree& tree, const char* action) {
    tree.push_input(InputEventAction::make(action, true));
    tree.push_input(InputEventAction::make(action, false));
}

// Holds the one movement toward `target` that closes the larger gap, or none.
void step_toward(const Vector2& from, const Vector2& target) {
    Input* input = Input::get_singleton();
    const Vector2 gap = target - from;
    const char* wanted = nullptr;
    if (gap.length() > FEED_REACH * 0.5f)
        wanted = std::fabs(gap.x) > std::fabs(gap.y) ? (gap.x > 0 ? "move_right" : "move_left")
                                                     : (gap.y > 0 ? "move_down" : "move_up");
    for (const char* move : MOVES)
        if (!wanted || std::string(move) != wanted) input->action_release(move);
    if (wanted && !input->is_action_pressed(wanted)) input->action_press(wanted);
}

void hold_swing(bool held) {
    Input* input = Input::get_singleton();
    if (held && !input->is_action_pressed("swing")) input->action_press("swing");
    if (!held && input->is_action_pressed("swing")) input->action_release("swing");
}

void release_all() {
    Input* input = Input::get_singleton();
    for (const char* move : MOVES) input->action_release(move);
    hold_swing(false);
}

bool in_nightmare(SceneTree& tree) {
    const DimensionManager* realms = Services::dimension_manager(&tree);
    return realms && realms->current_realm() == DimensionManager::NIGHTMARE;
}

Player* own_character(const Session& session) {
    Node* world = session.world.get();
    return world ? world->get_node_as<Player>("Entities/Player") : nullptr;
}

const Player* guest_copy(const Session& session) {
    for (const auto& [key, ref] : session.actors)
        if (key != Session::HOST_PEER) return ref.get();
    return nullptr;
}

std::string stance(const Player& player) {
    const Vector2 at = player.get_global_position();
    char text[96];
    std::snprintf(text, sizeof text, "at %.1f %.1f wood %d", at.x, at.y,
                  player.inventory->count(Items::WOOD));
    return text;
}

void print_party(const Session& session) {
    for (const auto& [key, ref] : session.actors)
        if (const Player* actor = ref.get())
            std::printf("party %lld seat %lld role %s\n", static_cast<long long>(key),
                        static_cast<long long>(actor->seat), actor->role.str().c_str());
    std::fflush(stdout);
}

uint64_t received_bytes(const Session& session) {
    const auto* enet = dynamic_cast<const ENetMultiplayerPeer*>(session.multiplayer().get_multiplayer_peer());
    return enet ? enet->get_received_bytes() : 0;
}

// The mark the run's clock has reached: tenths of clock hours since the run began. The host's clock
// and the guest's copy of it are one value, which the guest takes with the rest of the state the host
// sent with it, so the two peers' digests at one mark hold the state of about one host tick.
long long mark_of(const Session& session) {
    Node* world = session.world.get();
    auto* clock = world ? world->get_node_as<Survival>("Survival") : nullptr;
    return clock ? static_cast<long long>(std::floor(clock->elapsed_hours() / MARK_HOURS)) : -1;
}

// Where a peer is in its part; each step waits for what the one before it began.
enum class Step { TITLE, LOBBY, LAUNCHED, CUT, REJOINING, BACK, DONE };

struct Run {
    Step step = Step::TITLE;
    uint64_t launched_at = 0;
    bool took = false, fed = false, reported_wood = false;
    bool nightmare = false, nightmare_over = false;
    uint64_t heard_at = 0, heard_bytes = 0;
    uint64_t back_at = 0;
    long long last_mark = -1;
    int marks = 0;
    bool told_own = false;
    bool told_fall = false;
    bool hastened = false;
    uint64_t reached_at = 0;
    int feeds = 0;
    ObjectID left_world = 0;
};

// The host's part in the run, once per frame after the launch.
void host_plays(SceneTree& tree, Session& session, Run& run) {
    Node* world = session.world.get();
    auto* clock = world ? world->get_node_as<Survival>("Survival") : nullptr;
    if (!clock) return;
    // The night is hastened once the guest has fed the fire, so that the feeding always comes first.
    if (const Player* guest = guest_copy(session);
        !run.hastened && guest && guest->inventory->count(Items::WOOD) == PILE_WOOD - FED_WOOD) {
        run.hastened = true;
        clock->set_modifier(HASTE_SOURCE, HASTE);
    }
    if (run.hastened && !run.nightmare && clock->night >= 2) {
        run.nightmare = true;
        clock->set_modifier(HASTE_SOURCE, 0.0);
        if (!in_nightmare(tree)) clock->summon_nightmare();
        std::printf("nightmare night %lld\n", static_cast<long long>(clock->night));
        std::fflush(stdout);
        if (auto* wave = world->get_node_as<NightmareWave>("NightmareWave"))
            wave->completed.connect([&run, clock] {
                run.nightmare_over = true;
                std::printf("nightmare over defeated %lld\n",
                            static_cast<long long>(clock->nightmares_defeated));
                std::fflush(stdout);
            });
    }
    hold_swing(run.nightmare && in_nightmare(tree));
    const uint64_t now = Clock::get_ticks_msec();
    // A guest may fall in the Nightmare, and then its pack and place are not as it left them. (A guest that
    // is away is down too, but only parked.)
    if (const Player* guest = guest_copy(session);
        guest && guest->dead && !session.is_absent(guest->network_id) && !run.told_fall) {
        run.told_fall = true;
        say("guest fell");
    }
    if (run.back_at == 0) {
        for (const auto& [key, ref] : session.actors) {
            const Player* actor = ref.get();
            if (actor && key != Session::HOST_PEER && key != actor->seat && !session.is_absent(key) &&
                session.ready_peers.has(Variant(key))) {
                say("back seat " + std::to_string(actor->seat) + " " + stance(*actor));
                run.back_at = now;
            }
        }
        return;
    }
    const bool settled =
        now - run.back_at >= SETTLE_MS && (run.nightmare_over || now - run.back_at >= NIGHTMARE_LIMIT_MS);
    if (!settled) return;
    const Player* guest = guest_copy(session);
    const bool guest_left = !guest || session.is_absent(guest->network_id);
    if (run.marks < HOST_MARKS && !guest_left) {
        const long long mark = mark_of(session);
        if (run.last_mark >= 0 && mark > run.last_mark) {
            coop_digest::print(mark, world, guest);
            ++run.marks;
        }
        run.last_mark = mark;
    } else {
        say("done");
        session.disconnect_session();
        run.step = Step::DONE;
    }
}

// The guest's part in the run, once per frame after the launch.
void guest_plays(SceneTree& tree, Session& session, Run& run) {
    Player* own = own_character(session);
    if (!own) return;
    const uint64_t now = Clock::get_ticks_msec();
    const uint64_t since = now - run.launched_at;
    const int wood = own->inventory->count(Items::WOOD);
    if (!run.took && since >= TAKE_MS) {
        run.took = true;
        own->interact_with_focus();
    }
    if (run.took && !run.fed) {
        if (!run.reported_wood) {
            if (wood < PILE_WOOD) return;
            run.reported_wood = true;
            say("took wood " + std::to_string(wood));
        }
        if (wood != PILE_WOOD) {
            run.fed = true;
            return;
        }
        const Campfire* fire = coop_digest::fire_of(session.world.get());
        if (!fire) return;
        const Vector2 at = own->get_global_position();
        if (run.reached_at == 0) {
            step_toward(at, fire->get_global_position());
            if (at.distance_to(fire->get_global_position()) > FEED_REACH) return;
            release_all();
            run.reached_at = now;
        }
        // The host's copy of the character stands where the guest does only a link's delay later, and
        // the host judges the feeding there: ask once it has had that time, and again if nothing came of it.
        if (now - run.reached_at >= FEED_WAIT_MS + FEED_RETRY_MS * static_cast<uint64_t>(run.feeds)) {
            ++run.feeds;
            own->interact_with_focus();
        }
        return;
    }
    if (run.fed && run.reported_wood && wood == PILE_WOOD - FED_WOOD) {
        run.reported_wood = false;
        say("fed wood " + std::to_string(wood));
    }
    if (!run.nightmare && in_nightmare(tree)) {
        run.nightmare = true;
        say("nightmare seen");
    }
    hold_swing(run.nightmare && in_nightmare(tree));
    if (!run.nightmare) return;
    const uint64_t bytes = received_bytes(session);
    if (bytes != run.heard_bytes || run.heard_at == 0) {
        run.heard_bytes = bytes;
        run.heard_at = now;
    } else if (now - run.heard_at >= CUT_SILENCE_MS) {
        // The screen has stood still: leave from the pause page, as a player would.
        say("cut off wood " + std::to_string(own->inventory->count(Items::WOOD)));
        release_all();
        tap(tree, "pause");
        run.left_world = tree.get_current_scene()->get_instance_id();
        run.step = Step::CUT;
    }
}

// The guest, back in its seat: a digest at each mark its copy of the clock reaches.
void guest_marks(Session& session, Run& run) {
    const long long mark = mark_of(session);
    if (run.last_mark >= 0 && mark > run.last_mark) {
        coop_digest::print(mark, session.world.get(), own_character(session));
        ++run.marks;
    }
    run.last_mark = mark;
    if (run.marks < GUEST_MARKS) return;
    say("done");
    session.disconnect_session();
    run.step = Step::DONE;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: quorvel_whole_run_driver --role host --port N\n"
                     "       quorvel_whole_run_driver --role guest --address HOST:PORT\n");
        return 2;
    }
    register_game_scenes();
    SceneTree tree;
    Services::install(tree);
    Session* session = Services::session(&tree);
    if (!session || tree.change_scene(World::SCENE) != OK) {
        std::fprintf(stderr, "quorvel_whole_run_driver: the game's services or world are missing\n");
        return 1;
    }
    Run run;
    uint64_t last = Clock::get_ticks_usec();
    while (!tree.is_quit_requested() && run.step != Step::DONE) {
        const uint64_t now = Clock::get_ticks_usec();
        tree.advance(std::min(MAX_FRAME_SECONDS, static_cast<double>(now - last) / 1e6));
        last = now;
        const bool launched = session->playing && session->world && !tree.is_paused();
        switch (run.step) {
            case Step::TITLE:
            case Step::REJOINING:
                // A rejoin begins on the title of the fresh world that leaving made.
                if (run.step == Step::REJOINING && tree.get_current_scene() &&
                    tree.get_current_scene()->get_instance_id() == run.left_world)
                    break;
                if (!session->active && open_lobby(tree, options)) {
                    if (options.host) say("hosting");
                    run.step = run.step == Step::TITLE ? Step::LOBBY : Step::BACK;
                }
                break;
            case Step::LOBBY:
                if (!session->active) {
                    std::fprintf(stderr, "the lobby ended: %s\n", session->status.c_str());
                    return 1;
                }
                if (LobbyPanel* page = lobby_page(tree); page && session->roster.size() == 2) {
                    if (options.host && session->can_start()) press(page->start_button);
                    if (!options.host && !session->roster.value_at(1).to_dictionary().get("ready").to_bool())
                        press(page->ready_button);
                }
                if (launched) {
                    run.step = Step::LAUNCHED;
                    run.launched_at = Clock::get_ticks_msec();
                    print_party(*session);
                    if (options.host) {
                        if (Node* entities = session->world->get_node_or_null("Entities")) {
                            ResourcePile* pile = ResourcePile::of(Items::WOOD, PILE_WOOD);
                            pile->set_position(PILE_AT);
                            entities->add_child(pile);
                        }
                    }
                }
                break;
            case Step::LAUNCHED:
                if (!session->active) {
                    std::fprintf(stderr, "the run ended: %s\n", session->status.c_str());
                    return 1;
                }
                if (options.host)
                    host_plays(tree, *session, run);
                else
                    guest_plays(tree, *session, run);
                break;
            case Step::CUT:
                // The pause page, then its question, then the title of a fresh world.
                if (GameMenu* menu = menu_of(tree); menu && session->active) {
                    press(find_button(menu, "Leave Game"));
                } else if (!session->active) {
                    run.step = Step::REJOINING;
                }
                break;
            case Step::BACK:
                if (session->playing && !launched) break;
                if (!session->active) {
                    std::fprintf(stderr, "the rejoin ended: %s\n", session->status.c_str());
                    return 1;
                }
                if (!launched) break;
                if (run.back_at == 0) {
                    // Back once the first whole state has come, which a bad link may hold up for a while.
                    auto* replication = session->world->get_node_as<Replication>("Replication");
                    if (!replication || !replication->is_synced()) break;
                    run.back_at = Clock::get_ticks_msec();
                }
                if (Clock::get_ticks_msec() - run.back_at < REJOIN_SETTLE_MS) break;
                if (Player* own = own_character(*session); own && !run.told_own) {
                    run.told_own = true;
                    say("own " + stance(*own));
                }
                guest_marks(*session, run);
                break;
            case Step::DONE:
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (session->active) session->disconnect_session();
    return 0;
}
