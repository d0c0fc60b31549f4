// The traffic of a co-op run: a guest's input frames and commands, checked, limited and carried out on
// the host with the sender as the acting peer, and what the host sends back (letters, action results,
// hurt notices, interface sounds, pings). Whatever a guest sends is untrusted: a frame or command of the
// wrong shape, types or numbers is dropped whole and without a word, and the guest's character simply
// does not act.
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/math_funcs.h"
#include "engine/net/multiplayer_api.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/network/acting_peer_scope.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/network/session_names.h"
#include "game/world/map_area.h"
#include "game/world/world_map.h"

using namespace SessionNames;

namespace {

MultiplayerAPI::RemoteCall play_call(MultiplayerAPI::SenderRule sender,
                                     MultiplayerPeer::TransferMode transfer, int channel, int min_args,
                                     int max_args) {
    MultiplayerAPI::RemoteCall call;
    call.sender = sender;
    call.transfer = transfer;
    call.channel = channel;
    call.min_args = min_args;
    call.max_args = max_args;
    return call;
}

const Vector2* finite_point(const Variant& value) {
    const Vector2* point = value.get_if<Vector2>();
    return point && point->is_finite() ? point : nullptr;
}

bool is_int(const Variant& value) {
    return value.get_type() == Variant::INT;
}

bool is_finite_real(const Variant& value) {
    return value.get_type() == Variant::FLOAT && std::isfinite(value.to_float());
}

bool is_text(const Variant& value) {
    return value.get_type() == Variant::STRING;
}

// Neither locked nor busy: the actor may act as a local player at its keys could.
bool unhindered(const Player* actor) {
    return !actor->is_controls_locked() && !actor->is_busy();
}

}  // namespace

void Session::_register_play_calls() {
    using MP = MultiplayerAPI;
    MP& api = *_api;
    // Every name and shape here is a constant that the API takes: a refusal would be a fault of this file,
    // met at once by the tests, since no such call would ever arrive.
    auto expose = [&api](const StringName& name, const MP::RemoteCall& config, MP::Handler handler) {
        (void)api.register_call(name, config, std::move(handler));
    };
    expose(INPUT_FRAME,
           play_call(MP::SENDER_ANY_PEER, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED, 1, 6, 6),
           [this](const Array& a) { _input_frame(a); });
    expose(COMMAND, play_call(MP::SENDER_ANY_PEER, MultiplayerPeer::TRANSFER_MODE_RELIABLE, 2, 2, 2),
           [this](const Array& a) { _command(a); });
    MP::RemoteCall ping = play_call(MP::SENDER_HOST_ONLY, MultiplayerPeer::TRANSFER_MODE_RELIABLE, 0, 1, 1);
    // The host's own atlas marks the ping too.
    ping.call_local = true;
    expose(PING, ping, [this](const Array& a) { _ping(a); });
    expose(SHOW_LETTER, play_call(MP::SENDER_HOST_ONLY, MultiplayerPeer::TRANSFER_MODE_RELIABLE, 0, 2, 3),
           [this](const Array& a) { _show_letter(a); });
    expose(ACTION_RESULT, play_call(MP::SENDER_HOST_ONLY, MultiplayerPeer::TRANSFER_MODE_RELIABLE, 0, 1, 1),
           [this](const Array& a) { _action_result(a); });
    expose(PLAYER_HURT, play_call(MP::SENDER_HOST_ONLY, MultiplayerPeer::TRANSFER_MODE_RELIABLE, 0, 2, 2),
           [this](const Array& a) { _player_hurt(a); });
    expose(UI_SOUND, play_call(MP::SENDER_HOST_ONLY, MultiplayerPeer::TRANSFER_MODE_UNRELIABLE, 4, 4, 4),
           [this](const Array& a) { _ui_sound(a); });
}

Player* Session::_actor_of(int64_t peer) const {
    for (const auto& [key, ref] : actors)
        if (key == peer) return ref.get();
    return nullptr;
}

std::vector<int64_t> Session::_loaded_guests() const {
    std::vector<int64_t> peers;
    for (const Variant& key : ready_peers.keys()) {
        const int64_t peer = key.to_int();
        if (peer != HOST_PEER && peer_connected(peer)) peers.push_back(peer);
    }
    return peers;
}

void Session::_forget_peer(int64_t peer) {
    _input_times.erase(peer);
    _action_times.erase(peer);
    _ping_times.erase(peer);
}

void Session::_input_frame(const Array& args) {
    if (!active || is_client() || !playing) return;
    const int64_t sender = _api->get_remote_sender_id();
    Player* actor = _actor_of(sender);
    if (!actor) return;
    const Vector2* position = finite_point(args[1]);
    const Vector2* move = finite_point(args[2]);
    const Vector2* aim = finite_point(args[3]);
    // Applied whole or not at all: one bad field and nothing of the frame counts, not even its time.
    if (!is_int(args[0]) || !position || !move || !aim || !is_int(args[4]) || !is_int(args[5])) return;
    const int64_t flags = args[4].to_int();
    actor->net_input.network_move = move->limit_length(1.0f);
    actor->net_input.network_aim = MapArea::clamp(*aim);
    actor->net_input.network_swing = (flags & FRAME_SWING) != 0;
    actor->net_input.network_sprint = (flags & FRAME_SPRINT) != 0;
    // Both setters have side effects (a lock drops the buffered swing), so an unchanged bit writes nothing.
    const bool locked = (flags & FRAME_LOCKED) != 0;
    const bool busy = (flags & FRAME_BUSY) != 0;
    if (actor->is_controls_locked() != locked) actor->set_controls_locked(locked);
    if (actor->is_busy() != busy) actor->set_busy(busy);
    actor->receive_report(args[0].to_int(), MapArea::clamp(*position), args[5].to_int());
    _input_times[sender] = Clock::get_ticks_msec();
}

void Session::send_input_frame(const Array& frame) {
    if (!playing || !is_client()) return;
    _tell(HOST_PEER, INPUT_FRAME, frame);
}

void Session::_stop_silent_actors() {
    if (!active || is_client() || !playing) return;
    const uint64_t now = Clock::get_ticks_msec();
    for (const auto& [peer, ref] : actors) {
        Player* actor = ref.get();
        if (peer == HOST_PEER || !actor) continue;
        auto heard = _input_times.find(peer);
        if (heard != _input_times.end() && now - heard->second <= SILENCE_MS) continue;
        // A lost or hung guest's character stops where it is; its lock and busy flags stay as they were.
        actor->net_input.network_move = Vector2();
        actor->net_input.network_swing = false;
        actor->net_input.network_sprint = false;
    }
}

void Session::command(const String& kind, const Array& args) {
    // The host and a solo game act directly; only a playing client hands its wishes to the host.
    if (!playing || !is_client()) return;
    _tell(HOST_PEER, COMMAND, Array{Variant(kind), Variant(args)});
}

void Session::_command(const Array& args) {
    if (!active || is_client() || !playing) return;
    const int64_t sender = _api->get_remote_sender_id();
    Player* actor = _actor_of(sender);
    if (!actor || actor->dead || is_absent(sender)) return;
    const uint64_t now = Clock::get_ticks_msec();
    auto window = _action_times.find(sender);
    if (window == _action_times.end()) window = _action_times.emplace(sender, Window{now, 0}).first;
    if (now - window->second.start > COMMAND_WINDOW_MS) window->second = Window{now, 0};
    if (++window->second.count > COMMANDS_PER_WINDOW) return;
    const Array* list = args[1].get_if<Array>();
    if (!is_text(args[0]) || !list) return;
    ActingPeerScope acting(this, sender);
    _resolve(actor, sender, args[0].to_string(), *list);
}

void Session::_resolve(Player* actor, int64_t sender, const String& kind, const Array& args) {
    const int64_t n = args.size();
    auto slot_in = [&](int64_t i, int64_t count) {
        return is_int(args[i]) && args[i].to_int() >= 0 && args[i].to_int() < count;
    };
    const int64_t pack = actor->inventory->size();
    if (kind == "select") {
        if (n == 1 && slot_in(0, Player::HOTBAR)) actor->select_slot(args[0].to_int());
    } else if (kind == "use") {
        if (n == 1 && slot_in(0, Player::HOTBAR) && unhindered(actor)) actor->use_slot(args[0].to_int());
    } else if (kind == "interact") {
        if (unhindered(actor)) actor->interact_with_focus();
    } else if (kind == "use_chosen") {
        if (unhindered(actor)) actor->use_chosen();
    } else if (kind == "jump") {
        if (unhindered(actor)) actor->jump();
    } else if (kind == "ping") {
        if (n == 1) _remote_ping(sender, args);
    } else if (kind == "cast") {
        actor->take_cast(args);
        // The guest already ran its cast's own part, and may have run one the host refuses (its lock and busy
        // come by frames a reliable command can overtake). State is sent only when it changes here, so a
        // shape the guest shifted alone would stay wrong there: the whole state goes again.
        if (Node* root = world.get())
            if (auto* replication = root->get_node_as<Replication>("Replication")) replication->restate(actor);
    } else if (kind == "click") {
        // A third argument must at least be a real; a real that is not finite still clicks, without a
        // bearing.
        if (n == 3 && args[2].get_type() != Variant::FLOAT) return;
        actor->take_click(args);
    } else if (kind == "swap") {
        if (n == 2 && slot_in(0, pack) && slot_in(1, pack))
            actor->inventory->swap(static_cast<int>(args[0].to_int()), static_cast<int>(args[1].to_int()));
    } else if (kind == "drop") {
        if (n == 1 && slot_in(0, pack)) actor->drop_slot(args[0].to_int());
    } else if (kind == "craft") {
        if (n != 1 || args[0].get_type() != Variant::STRING_NAME) return;
        const StringName item = args[0].to_string_name();
        for (const Items::Recipe& recipe : Items::upgrades_for(actor->role)) {
            if (recipe.item != item) continue;
            const String refusal = actor->upgrade_weapon(recipe);
            _result_to(sender, refusal.empty() ? "Forged " + Items::display_name(item) : refusal);
        }
    } else if (kind == "build") {
        if (n != 3 || args[0].get_type() != Variant::STRING_NAME || !is_int(args[2])) return;
        const Vector2* point = finite_point(args[1]);
        const Blueprint* blueprint = Blueprint::find(args[0].to_string_name());
        if (!point || !blueprint || actor->is_controls_locked()) return;
        // A huge finite point would overflow the grid snap; inside the valley the build mode's own checks
        // decide.
        Node* root = world.get();
        Builder::replay(root, actor, root ? root->get_node_or_null("Entities") : nullptr, blueprint->id,
                        MapArea::clamp(*point), args[2].to_int(),
                        [this, sender](const String& reason) { _result_to(sender, reason); });
    }
}

void Session::ping(const Vector2& point) {
    // A solo atlas pings by itself.
    if (!active || !playing) return;
    if (is_client()) {
        command("ping", Array{Variant(point)});
        return;
    }
    _tell(MultiplayerPeer::TARGET_PEER_BROADCAST, PING, Array{Variant(point)});
}

void Session::_remote_ping(int64_t sender, const Array& args) {
    const Vector2* point = finite_point(args[0]);
    if (!point) return;
    // The atlas keeps its own player to one ping per PING_GAP_MS; a guest gets the same rule here, or it
    // could make sixty pulses and sounds a second on every peer.
    const uint64_t now = Clock::get_ticks_msec();
    auto last = _ping_times.find(sender);
    if (last != _ping_times.end() && now - last->second < PING_GAP_MS) return;
    _ping_times[sender] = now;
    _tell(MultiplayerPeer::TARGET_PEER_BROADCAST, PING, Array{Variant(MapArea::clamp(*point))});
}

void Session::_ping(const Array& args) {
    const Vector2* point = finite_point(args[0]);
    Node* root = world.get();
    if (!root || !point) return;
    if (auto* atlas = root->get_node_as<WorldMap>("WorldMap")) atlas->ping(*point);
}

void Session::letter_to_all(const String& title, const String& body, const String& signature) {
    // With no bound world there is nobody to show it to: a solo caller shows its letter itself.
    if (!world) return;
    if (!is_client())
        for (int64_t peer : _loaded_guests())
            _tell(peer, SHOW_LETTER, Array{Variant(title), Variant(body), Variant(signature)});
    show_letter(title, body, signature);
}

void Session::show_letter(const String& title, const String& body, const String& signature) {
    if (!world) return;
    // The bound world's letter reader shows it, reached by name as the world's own children are.
    if (Node* reader = world->get_node_or_null("LetterPanel"); reader && reader->has_method("show_text"))
        reader->call("show_text", Array{Variant(title), Variant(body), Variant(signature)});
}

void Session::_show_letter(const Array& args) {
    const Variant signature = args.size() > 2 ? args[2] : Variant(String());
    if (!is_text(args[0]) || !is_text(args[1]) || !is_text(signature)) return;
    show_letter(args[0].to_string(), args[1].to_string(), signature.to_string());
}

void Session::action_result(const String& message) {
    if (!world) return;
    if (Node* hud = world->get_node_or_null("HUD"); hud && hud->has_method("show_toast"))
        hud->call("show_toast", Array{Variant(message), Variant(String())});
}

void Session::_action_result(const Array& args) {
    if (is_text(args[0])) action_result(args[0].to_string());
}

void Session::_result_to(int64_t peer, const String& message) {
    if (peer == local_peer() || peer <= 0) {
        action_result(message);
        return;
    }
    if (peer_connected(peer)) _tell(peer, ACTION_RESULT, Array{Variant(message)});
}

void Session::mirror(const StringName& kind, Node* host_node, const Vector2& position, const Array& args) {
    // Only the host of a playing run with a loaded client to show it to mirrors an effect.
    if (!playing || !active || is_client() || !world || ready_peers.size() < 2) return;
    if (auto* replication = world->get_node_as<Replication>("Replication"))
        replication->broadcast_fx(kind, host_node, position, args);
}

void Session::player_hurt(Player* player, const Vector2& direction) {
    if (!playing || !active || is_client() || !player) return;
    const Array args{Variant(player->network_id), Variant(direction)};
    for (int64_t peer : _loaded_guests()) _tell(peer, PLAYER_HURT, args);
}

void Session::_player_hurt(const Array& args) {
    const Vector2* direction = finite_point(args[1]);
    if (!is_client() || !is_int(args[0]) || !direction) return;
    if (Player* actor = _actor_of(args[0].to_int())) actor->present_hurt(*direction);
}

void Session::send_ui_sound(const StringName& cue, double volume_db, double pitch, double pitch_jitter) {
    // Without a connected acting peer the sound has nobody to go to.
    if (!routes_feedback() || !peer_connected(acting_peer)) return;
    _tell(acting_peer, UI_SOUND,
          Array{Variant(cue), Variant(volume_db), Variant(pitch), Variant(pitch_jitter)});
}

void Session::_ui_sound(const Array& args) {
    if (!world) return;
    // Checked as a replayed sound is: a cue of the kit and finite reals, the pitch above 0 and the jitter
    // below 1, or the sound would never end or play backwards.
    const bool cue = args[0].get_type() == Variant::STRING_NAME && Sfx::has_cue(args[0].to_string_name());
    if (!cue || !is_finite_real(args[1]) || !is_finite_real(args[2]) || !is_finite_real(args[3])) return;
    const double pitch = args[2].to_float();
    const double jitter = args[3].to_float();
    if (pitch <= 0.0 || jitter < 0.0 || jitter >= 1.0) return;
    Sfx::play_ui(args[0].to_string_name(), world.get(), args[1].to_float(), pitch, jitter);
}
