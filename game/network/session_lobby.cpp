// How players come together: opening and joining a session, the registration and roster, ready and
// start, the begin, load and launch that take every peer into one fresh world at once, the deadlines
// of each step, and leaving with the host's farewell.
#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "engine/core/clock.h"
#include "engine/net/enet_multiplayer_peer.h"
#include "engine/net/multiplayer_api.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/building/night_watch.h"
#include "game/items/boons.h"
#include "game/items/player_class.h"
#include "game/network/online_lobby.h"
#include "game/network/relay_bridge.h"
#include "game/network/replication.h"
#include "game/network/seat_key.h"
#include "game/network/session.h"
#include "game/network/session_names.h"
#include "game/services/dimension_manager.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/ui/player_plate.h"
#include "game/world/world.h"

using namespace SessionNames;

namespace {

MultiplayerAPI::RemoteCall lobby_call(MultiplayerAPI::SenderRule sender, int min_args, int max_args) {
    MultiplayerAPI::RemoteCall call;
    call.sender = sender;
    call.transfer = MultiplayerPeer::TRANSFER_MODE_RELIABLE;
    call.channel = 0;
    call.min_args = min_args;
    call.max_args = max_args;
    return call;
}

Variant key_of(int64_t peer) {
    return Variant(peer);
}

Array as_list(const std::vector<StringName>& ids) {
    Array list;
    for (const StringName& id : ids) list.push_back(Variant(id));
    return list;
}

bool is_list_of_names(const Variant& value) {
    const Array* list = value.get_if<Array>();
    if (!list) return false;
    for (const Variant& item : *list)
        if (item.get_type() != Variant::STRING_NAME) return false;
    return true;
}

}  // namespace

void Session::_register_calls() {
    using MP = MultiplayerAPI;
    MP& api = *_api;
    // Every name and shape here is a constant that the API takes: a refusal would be a fault of this file,
    // met at once by the tests, since no such call would ever arrive.
    auto expose = [&api](const StringName& name, const MP::RemoteCall& config, MP::Handler handler) {
        (void)api.register_call(name, config, std::move(handler));
    };
    expose(REGISTER, lobby_call(MP::SENDER_ANY_PEER, 3, 6), [this](const Array& a) { _register(a); });
    expose(ROSTER, lobby_call(MP::SENDER_HOST_ONLY, 1, 1), [this](const Array& a) { _roster(a); });
    expose(READY_REQUEST, lobby_call(MP::SENDER_ANY_PEER, 1, 1),
           [this](const Array& a) { _ready_request(a); });
    expose(BEGIN, lobby_call(MP::SENDER_HOST_ONLY, 0, 0), [this](const Array&) { _begin(); });
    expose(LOADED, lobby_call(MP::SENDER_ANY_PEER, 0, 0), [this](const Array&) { _loaded(); });
    expose(LAUNCH, lobby_call(MP::SENDER_HOST_ONLY, 0, 0), [this](const Array&) { _launch(); });
    expose(TOLD_TO_LEAVE, lobby_call(MP::SENDER_HOST_ONLY, 1, 1),
           [this](const Array& a) { _told_to_leave(a); });
    expose(SEAT_KEY, lobby_call(MP::SENDER_HOST_ONLY, 1, 1), [this](const Array& a) { _seat(a); });

    api.peer_connected.connect([this](int64_t peer) { _on_peer_connected(peer); }, this);
    api.peer_disconnected.connect([this](int64_t peer) { _peer_left(peer); }, this);
    api.connected_to_server.connect([this] { _on_connected_to_server(); }, this);
    api.connection_failed.connect([this] { disconnect_session(CONNECT_FAILED); }, this);
    api.server_disconnected.connect(
        [this] {
            // A farewell that came first already says why the host is gone.
            if (_leaving) return;
            disconnect_session(playing ? LOST_HOST : LOST_CONNECTION);
        },
        this);
}

Error Session::open_enet(bool server, const String& address, int port,
                         std::shared_ptr<MultiplayerPeer>& out) {
    auto peer = std::make_shared<ENetMultiplayerPeer>();
    Error error = server ? peer->create_server(port, address, LIMIT - 1, CHANNELS)
                         : peer->create_client(address, port, CHANNELS);
    if (error != OK) return error;
    // Both ends must agree on compression. Bandwidth stays unlimited, and this transport never relays
    // between clients: every message travels between a client and the host.
    peer->set_compression_enabled(true);
    peer->set_bandwidth_limit(0, 0);
    out = std::move(peer);
    return OK;
}

Error Session::_open(bool server, const String& address, int port) {
    if (active) return ERR_ALREADY_IN_USE;
    if (!transport_factory) return ERR_UNCONFIGURED;
    // The last session's farewell gives way: the new one may need its address.
    _farewell.end();
    std::shared_ptr<MultiplayerPeer> peer;
    Error error = transport_factory(server, address, port, peer);
    if (error != OK) return error;
    if (!peer) return ERR_CANT_CREATE;
    _api->set_multiplayer_peer(peer);
    active = true;
    _leaving = false;
    return OK;
}

Dictionary Session::_own_member() const {
    Profile* profile = Services::profile(get_tree());
    const int64_t prestige = profile ? profile->prestige(calling) : 0;
    const std::vector<StringName> loadout = profile ? profile->loadout(calling) : std::vector<StringName>();
    return Dictionary{{SEAT, HOST_PEER},
                      {NAME, clean_name(display_name)},
                      {ROLE, calling},
                      {READY, true},
                      {PRESTIGE, clean_prestige(prestige)},
                      {BOONS, as_list(Boons::sanitized(as_list(loadout)))}};
}

Error Session::host(int port, const String& bind_address) {
    Error error = _open(true, bind_address, port);
    if (error != OK) return error;
    auto* enet = dynamic_cast<ENetMultiplayerPeer*>(_api->get_multiplayer_peer());
    _port = enet ? enet->get_bound_port() : port;
    roster.clear();
    roster.set(key_of(HOST_PEER), _own_member());
    status = fmt::format("Lobby open on UDP port {}", _port);
    changed.emit();
    return OK;
}

Error Session::join(const String& address, int port) {
    Error error = _open(false, address, port);
    if (error != OK) return error;
    _connected_at = Clock::get_ticks_msec();
    // An online room is the same place whatever loopback port its bridge takes this time.
    _place =
        online && online->enabled ? SeatKey::place_of_room(online->code) : SeatKey::place_of(address, port);
    status = "Connecting...";
    changed.emit();
    return OK;
}

int Session::server_port() const {
    return active && !is_client() ? _port : 0;
}

void Session::_tune(int64_t peer) {
    // Only the reliable-UDP transport has a throttle and time-outs to tune.
    auto* enet = dynamic_cast<ENetMultiplayerPeer*>(_api->get_multiplayer_peer());
    if (!enet) return;
    // Input frames and motion must never wait behind the throttle.
    enet->set_peer_throttle(peer, THROTTLE_INTERVAL_MS, ENetMultiplayerPeer::THROTTLE_SCALE, 0);
    enet->set_peer_timeout(peer, 0, TIMEOUT_MIN, TIMEOUT_MAX);
}

void Session::_drop(int64_t peer, bool now) {
    _api->get_multiplayer_peer()->disconnect_peer(peer, now);
}

std::vector<int64_t> Session::_connected_members() const {
    std::vector<int64_t> peers;
    for (const Variant& key : roster.keys()) {
        const int64_t peer = key.to_int();
        if (peer != HOST_PEER && peer_connected(peer)) peers.push_back(peer);
    }
    return peers;
}

void Session::_on_connected_to_server() {
    _tune(HOST_PEER);
    Profile* profile = Services::profile(get_tree());
    const int64_t prestige = profile ? profile->prestige(calling) : 0;
    const Array loadout = profile ? as_list(profile->loadout(calling)) : Array();
    Array registration{Variant(PROTOCOL), Variant(display_name), Variant(calling), Variant(prestige),
                       Variant(loadout)};
    // Only to the place that gave the key: another host must never learn it.
    const PackedByteArray key = SeatKey::kept_for(_place);
    if (!key.empty()) registration.push_back(Variant(key));
    _tell(HOST_PEER, REGISTER, registration);
}

void Session::_on_peer_connected(int64_t peer) {
    _tune(peer);
    _unregistered[peer] = Clock::get_ticks_msec();
}

void Session::_register(const Array& args) {
    if (!active || is_client()) return;
    const int64_t sender = _api->get_remote_sender_id();
    const Variant& version = args[0];
    const Variant& nickname = args[1];
    const Variant& role = args[2];
    const Variant prestige = args.size() > 3 ? args[3] : Variant(int64_t(0));
    const Variant boons = args.size() > 4 ? args[4] : Variant(Array());
    if (playing) {
        _rejoin(sender, args);
        return;
    }
    // A wrongly typed argument is refused like a wrong version: the sender speaks another game.
    const bool typed = version.get_type() == Variant::INT && nickname.get_type() == Variant::STRING &&
                       role.get_type() == Variant::STRING_NAME && boons.get_type() == Variant::ARRAY;
    if (!typed || version.to_int() != PROTOCOL || roster.size() >= LIMIT || roster.has(key_of(sender)) ||
        !PlayerClass::DATA.has(role.to_string_name())) {
        _drop(sender);
        return;
    }
    _unregistered.erase(sender);
    // The guest's prestige and boons are taken on its word once cleaned: its profile lives on its machine.
    roster.set(key_of(sender), Dictionary{{SEAT, sender},
                                          {NAME, clean_name(nickname.to_string())},
                                          {ROLE, role},
                                          {READY, false},
                                          {PRESTIGE, clean_prestige(prestige)},
                                          {BOONS, as_list(Boons::sanitized(boons))}});
    _issue_seat_key(sender);
    _broadcast_roster();
    changed.emit();
}

void Session::_tell(int64_t peer, const StringName& name, const Array& args) {
    (void)_api->rpc_id(peer, name, args);
}

void Session::_broadcast_roster() {
    const Array args{Variant(roster)};
    for (int64_t peer : _connected_members()) _tell(peer, ROSTER, args);
}

bool Session::is_roster(const Variant& value) {
    const Dictionary* members = value.get_if<Dictionary>();
    if (!members || members->size() > LIMIT) return false;
    for (int64_t i = 0; i < members->size(); ++i) {
        if (members->key_at(i).get_type() != Variant::INT) return false;
        const Dictionary* member = members->value_at(i).get_if<Dictionary>();
        if (!member) return false;
        const struct {
            const Variant& field;
            Variant::Type type;
            bool required;
        } fields[] = {
            {SEAT, Variant::INT, true},         {NAME, Variant::STRING, true},
            {ROLE, Variant::STRING_NAME, true}, {READY, Variant::BOOL, true},
            {PRESTIGE, Variant::INT, true},     {BOONS, Variant::ARRAY, true},
            {ABSENT, Variant::BOOL, false},     {FELL, Variant::BOOL, false},
        };
        int64_t known = 0;
        for (const auto& f : fields) {
            const Variant* v = member->find(f.field);
            if (!v) {
                if (f.required) return false;
                continue;
            }
            if (v->get_type() != f.type) return false;
            ++known;
        }
        if (known != member->size() || !is_list_of_names(member->get(BOONS))) return false;
    }
    return true;
}

void Session::_roster(const Array& args) {
    if (!is_client()) return;
    if (!is_roster(args[0])) return;
    roster = args[0].to_dictionary();
    _rekey_actors();
    status = "Waiting for the host to begin.";
    _connected_at.reset();
    changed.emit();
}

void Session::set_ready(bool ready) {
    if (!is_client()) return;
    if (online && online->enabled) {
        // The room's ready flag is set through the lobby service first; the host hears only what it took.
        online->set_member_ready(ready, [this, ready](bool accepted) {
            if (accepted && is_client()) _tell(HOST_PEER, READY_REQUEST, Array{Variant(ready)});
        });
        return;
    }
    _tell(HOST_PEER, READY_REQUEST, Array{Variant(ready)});
}

void Session::_ready_request(const Array& args) {
    if (!active || is_client() || playing) return;
    const int64_t sender = _api->get_remote_sender_id();
    Variant* member = roster.find(key_of(sender));
    Dictionary* fields = member ? member->get_if<Dictionary>() : nullptr;
    if (!fields || args[0].get_type() != Variant::BOOL) return;
    fields->set(READY, args[0]);
    _broadcast_roster();
    changed.emit();
}

bool Session::can_start() const {
    if (!active || is_client() || playing || (online && online->busy)) return false;
    for (const Variant& member : roster.values()) {
        const Dictionary* fields = member.get_if<Dictionary>();
        if (!fields || !fields->get(READY, Variant(false)).to_bool()) return false;
    }
    return true;
}

void Session::start() {
    if (!can_start()) return;
    if (online && online->enabled) {
        // The lobby service starts the room first; the run begins only when it agreed and the session
        // still stands.
        online->start_game([this](bool agreed) {
            if (agreed && active) _begin_party();
        });
        return;
    }
    _begin_party();
}

void Session::_begin_party() {
    for (int64_t peer : _connected_members()) _tell(peer, BEGIN);
    _begin();
}

void Session::_begin() {
    if (!active) return;
    playing = true;
    _loading_at = Clock::get_ticks_msec();
    ready_peers.clear();
    SceneTree* tree = get_tree();
    if (!tree) return;
    tree->set_pause(false);
    if (DimensionManager* realms = Services::dimension_manager(tree)) {
        realms->nightmare_locked = false;
        realms->set_realm(DimensionManager::FOREST);
    }
    const Variant* own = roster.find(key_of(local_peer()));
    const Dictionary* fields = own ? own->get_if<Dictionary>() : nullptr;
    const StringName role = fields ? fields->get(ROLE, Variant(calling)).to_string_name() : calling;
    World::set_flag(tree, World::SKIP_TITLE, true);
    World::set_flag(tree, World::PLAYER_CLASS, role);
    // Refused only for a tree whose scene was not made from a registered file, which the game's never is;
    // then the party stays in the lobby.
    (void)tree->reload_current_scene();
}

void Session::bind_world(Node* world_root) {
    // A solo world binds nothing: its one player already is the host's.
    if (!playing || !world_root) return;
    world = world_root;
    actors.clear();
    Node* entities = world_root->get_node_or_null("Entities");
    const bool on_host = !is_client();
    const int64_t self = local_peer();
    for (int64_t i = 0; i < roster.size(); ++i) {
        const int64_t key = roster.key_at(i).to_int();
        const Dictionary* member = roster.value_at(i).get_if<Dictionary>();
        if (!member) continue;
        const Variant seat = member->get(SEAT, Variant(key));
        Player* actor = nullptr;
        if (key == self) {
            actor = world_root->get_node_as<Player>("Entities/Player");
        } else if (entities) {
            Node* made = SceneRegistry::instantiate(Player::SCENE);
            actor = object_cast<Player>(made);
            if (!actor) {
                delete made;
                continue;
            }
            actor->set_name(fmt::format("Peer{}", key));
        }
        if (!actor) continue;
        actor->network_id = key;
        actor->seat = seat.get_type() == Variant::INT ? seat.to_int() : key;
        if (!actor->get_parent()) {
            entities->add_child(actor);
            actor->take_role(member->get(ROLE, Variant(calling)).to_string_name());
            // Another peer's character is driven by that peer, never by this machine's keys.
            actor->set_process_unhandled_input(false);
        }
        actor->set_global_position(START + Vector2(STEP * static_cast<float>(actors.size()), 0.0f));
        actors.emplace_back(key, ObjectRef<Player>(actor));
        actor->prestige = clean_prestige(member->get(PRESTIGE, Variant(int64_t(0))));
        actor->take_boons(member->get(BOONS, Variant(Array())));
        if (on_host) {
            // Items and the watch exist once, on the host; replication shows them to the guests.
            actor->grant_boon_items();
            // After the generated children, so their numbering agrees on every peer; the guests are sent
            // it as a structure like any other.
            if (Boons::raises_watch(actor->boons)) NightWatch::raise(entities);
        }
        actor->add_child(PlayerPlate::create(actor, member->get(NAME, Variant(String())).to_string(),
                                             Color(1.0f, 1.0f, 1.0f, 1.0f)));
        if (on_host) actor->died.connect([this] { _defeat_test(); }, this);
    }
    // Every peer's world has the same children by now, so the ids the replication gives agree.
    world_root->add_child(new Replication());
    if (is_client())
        _tell(HOST_PEER, LOADED);
    else
        ready_peers.set(key_of(HOST_PEER), true);
    if (SceneTree* tree = get_tree()) tree->set_pause(true);
    _try_launch();
}

void Session::_loaded() {
    if (!active || is_client() || !playing) return;
    const int64_t sender = _api->get_remote_sender_id();
    if (!roster.has(key_of(sender))) return;
    ready_peers.set(key_of(sender), true);
    if (is_absent(sender)) {
        _resume(sender);
        return;
    }
    _try_launch();
}

void Session::_try_launch() {
    if (!active || is_client() || !playing || !_loading_at || ready_peers.size() != roster.size()) return;
    for (int64_t peer : _connected_members())
        if (ready_peers.has(key_of(peer))) _tell(peer, LAUNCH);
    _launch();
}

void Session::_launch() {
    if (!active || !playing) return;
    _loading_at.reset();
    if (SceneTree* tree = get_tree()) tree->set_pause(false);
}

void Session::_peer_left(int64_t peer) {
    _unregistered.erase(peer);
    if (!active || is_client()) return;
    if (playing && !_loading_at) {
        // After the launch the member keeps its seat, absent, and its character waits parked.
        if (!roster.has(key_of(peer))) return;
        _rejoining.erase(peer);
        _park(peer);
        _defeat_test();
        return;
    }
    if (!roster.erase(key_of(peer))) return;
    // Before the launch a seat goes with its member; its seat is its peer id.
    _seat_keys.erase(peer);
    ready_peers.erase(key_of(peer));
    _forget_peer(peer);
    for (auto it = actors.begin(); it != actors.end();) {
        if (it->first != peer) {
            ++it;
            continue;
        }
        if (Player* actor = it->second.get()) actor->queue_free();
        it = actors.erase(it);
    }
    _broadcast_roster();
    changed.emit();
    if (playing) {
        _defeat_test();
        _try_launch();
    }
}

void Session::_check_deadlines() {
    if (!active) return;
    const uint64_t now = Clock::get_ticks_msec();
    if (_connected_at && now - *_connected_at > CONNECT_MS) {
        disconnect_session(CONNECT_TIMED_OUT);
        return;
    }
    if (is_client()) return;
    for (auto it = _unregistered.begin(); it != _unregistered.end();) {
        if (now - it->second < REGISTER_MS) {
            ++it;
            continue;
        }
        const int64_t peer = it->first;
        it = _unregistered.erase(it);
        if (peer_connected(peer) && !roster.has(key_of(peer))) _drop(peer);
    }
    _drop_stalled_rejoins(now);
    if (playing && _loading_at && now - *_loading_at > LOADING_MS) {
        // At once, not by a graceful farewell: the others must not wait on a stalled transport's time-out.
        std::vector<int64_t> stalled;
        for (const Variant& key : roster.keys())
            if (key.to_int() != HOST_PEER && !ready_peers.has(key)) stalled.push_back(key.to_int());
        for (int64_t peer : stalled) {
            if (peer_connected(peer))
                _drop(peer, true);
            else
                _peer_left(peer);
        }
    }
}

void Session::_told_to_leave(const Array& args) {
    if (!is_client() || _leaving || args[0].get_type() != Variant::STRING) return;
    _leaving = true;
    // Not now: the transport is still delivering this very call.
    const String reason = args[0].to_string();
    // The host closed the expedition: no seat waits any more. Any other reason leaves the key, as the seat
    // may still be there to take.
    if (reason == HOST_LEFT) forget_seat();
    call_deferred([this, reason] {
        if (_leaving && active) disconnect_session(reason);
    });
}

std::vector<int64_t> Session::_announce_departure() {
    if (!active || is_client()) return {};
    MultiplayerPeer* transport = _api->get_multiplayer_peer();
    if (transport->get_connection_status() != MultiplayerPeer::CONNECTION_CONNECTED) return {};
    const std::vector<int64_t> told = _connected_members();
    for (int64_t peer : told) _tell(peer, TOLD_TO_LEAVE, Array{Variant(HOST_LEFT)});
    if (told.empty()) return told;
    if (auto* enet = dynamic_cast<ENetMultiplayerPeer*>(transport)) enet->flush();
    // In an online room the farewell waits on the bridge's loopback sockets: send it on to the relay now,
    // before the transport closes.
    if (online && online->bridge) online->bridge->_forward();
    std::this_thread::sleep_for(std::chrono::milliseconds(FAREWELL_MS));
    return told;
}

void Session::disconnect_session(const String& reason) {
    const std::vector<int64_t> told = _announce_departure();
    // A farewell lost on the way would leave a guest believing the host was lost: the transport goes on
    // resending it for a while. Through an online room's bridge, which closes now, nothing more can go.
    const bool bridged = online && online->bridge;
    if (online) online->close();
    const bool was_playing = playing;
    active = false;
    playing = false;
    if (!told.empty() && !bridged)
        _farewell.carry(_api->release_multiplayer_peer(), told, Clock::get_ticks_msec());
    _api->set_multiplayer_peer(nullptr);
    roster.clear();
    actors.clear();
    ready_peers.clear();
    acting_peer = 0;
    world.reset();
    _connected_at.reset();
    _loading_at.reset();
    _unregistered.clear();
    _input_times.clear();
    _action_times.clear();
    _ping_times.clear();
    _seat_keys.clear();
    _rejoining.clear();
    _leaving = false;
    _port = 0;
    status = reason;
    SceneTree* tree = get_tree();
    if (was_playing && tree) {
        // Back to the title in a fresh world: the run's flags go, and no Nightmare outlasts it.
        tree->set_pause(false);
        World::remove_flag(tree, World::SKIP_TITLE);
        World::remove_flag(tree, World::PLAYER_CLASS);
        if (DimensionManager* realms = Services::dimension_manager(tree)) {
            realms->nightmare_locked = false;
            realms->set_realm(DimensionManager::FOREST);
        }
        // Refused only for a tree whose scene was not made from a registered file; then the world stays.
        (void)tree->reload_current_scene();
    }
    changed.emit();
    if (!reason.empty()) failed.emit(reason);
}
