#include "game/network/session.h"

#include <algorithm>

#include "engine/net/multiplayer_api.h"
#include "engine/scene/scene_tree.h"
#include "game/network/online_lobby.h"

QCLASS_IMPL(Session)

Session::Session() : _api(std::make_unique<MultiplayerAPI>()) {
    // Lobby time-outs and the loading of the party must run on behind a paused tree.
    set_process_mode(PROCESS_MODE_ALWAYS);
    set_physics_process(false);
    _register_calls();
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
    _check_deadlines();
    // Gap: silent input frames are stopped here, with the co-op play traffic.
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

void Session::command(const String& /*kind*/, const Array& /*args*/) {
    // The host and a solo game act directly; only a playing client hands its wishes to the host.
    if (!playing || !is_client()) return;
    // Gap: sending the command reliably to the host belongs to the co-op play traffic.
}

void Session::ping(const Vector2& /*point*/) {
    // A solo atlas pings by itself.
    if (!active) return;
    // Gap: the co-op play traffic sends the ping to every peer's atlas.
}

void Session::letter_to_all(const String& /*title*/, const String& /*body*/, const String& /*signature*/) {
    // With no bound world there is nobody to show it to: a solo caller shows its letter itself.
    if (!world) return;
    // Gap: the co-op play traffic shows the letter on the host and every loaded client.
}

void Session::show_letter(const String& /*title*/, const String& /*body*/, const String& /*signature*/) {
    if (!world) return;
    // Gap: the bound world's letter reader shows it, with the co-op play traffic.
}

void Session::action_result(const String& /*message*/) {
    if (!world) return;
    // Gap: the bound world's HUD shows the message as a toast, with the co-op play traffic.
}

void Session::mirror(const StringName& /*kind*/, Node* /*host_node*/, const Vector2& /*position*/,
                     const Array& /*args*/) {
    // Only the host of a playing run with a loaded client to show it to mirrors an effect.
    if (!playing || is_client() || !world || ready_peers.size() < 2) return;
    // Gap: the effect goes to the world's replication node, which is not part of this build.
}

void Session::player_hurt(Player* /*player*/, const Vector2& /*direction*/) {
    if (!playing || is_client()) return;
    // Gap: the co-op play traffic tells the loaded clients to show the hurt on their copy of the player.
}

void Session::send_ui_sound(const StringName& /*cue*/, double /*volume_db*/, double /*pitch*/,
                            double /*pitch_jitter*/) {
    // Without a connected acting peer the sound has nobody to go to.
    if (!routes_feedback()) return;
    // Gap: the co-op play traffic sends the cue unreliably to the acting client.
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
