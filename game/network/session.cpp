#include "game/network/session.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/net/multiplayer_api.h"
#include "engine/scene/scene_tree.h"
#include "game/network/online_lobby.h"

QCLASS_IMPL(Session)

Session::Session() : _api(std::make_unique<MultiplayerAPI>()) {
    // Lobby time-outs and the loading of the party must run on behind a paused tree.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_physics_process(false);
    _register_calls();
    _register_play_calls();
}

Session::~Session() = default;

void Session::_enter_tree() {
    if (online) return;
    online = new OnlineLobby();
    add_child(online);
}

void Session::_process(double /*delta*/) {
    // The offline peer of a solo game hears nothing, so this costs nothing there.
    _api->poll();
    _farewell.poll(Clock::get_ticks_msec());
    _check_deadlines();
    _stop_silent_actors();
}

Session* Session::of(const SceneTree* tree) {
    return tree ? dynamic_cast<Session*>(tree->get_root()->get_node_or_null("Session")) : nullptr;
}

bool Session::runs_rules(const Node* node) {
    const Session* session = node ? of(node->get_tree()) : nullptr;
    return !(session && session->is_client());
}

bool Session::is_client() const {
    return active && local_peer() != HOST_PEER;
}

int64_t Session::local_peer() const {
    return _api->get_unique_id();
}

bool Session::peer_connected(int64_t peer) const {
    return active && _api->has_peer(peer);
}

bool Session::is_absent(int64_t peer) const {
    const Variant* member = roster.find(Variant(peer));
    if (!member) return false;
    const Dictionary* fields = member->get_if<Dictionary>();
    return fields && fields->get(Variant("absent"), Variant(false)).to_bool();
}

bool Session::routes_feedback() const {
    return acting_peer > HOST_PEER && active && !is_client();
}

String Session::clean_name(const String& nickname) {
    // Spaces and control bytes at either end; a name of nothing but spaces falls back to "Player".
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    size_t first = 0;
    size_t last = nickname.size();
    while (first < last && blank(nickname[first])) ++first;
    while (last > first && blank(nickname[last - 1])) --last;
    String name = nickname.substr(first, last - first);
    // Cut by characters, not bytes, so a name in any script never ends in half a letter.
    size_t characters = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        bool starts_character = (static_cast<unsigned char>(name[i]) & 0xC0) != 0x80;
        if (starts_character && ++characters > NAME_LIMIT) {
            name.resize(i);
            break;
        }
    }
    return name.empty() ? String("Player") : name;
}

int64_t Session::clean_prestige(const Variant& prestige) {
    if (prestige.get_type() != Variant::INT) return 0;
    return std::clamp<int64_t>(prestige.to_int(), 0, PRESTIGE_MAX);
}
