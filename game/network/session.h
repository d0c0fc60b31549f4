#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "game/network/farewell.h"

class MultiplayerAPI;
class MultiplayerPeer;
class OnlineLobby;
class Player;
class SceneTree;

// The co-op session, one of the project-wide services: it exists in every game, solo or co-op, and lives
// for the whole process (see Services). Harvest, building, quests and the interface hold no co-op logic
// of their own: they read its state and queries to learn whether they run the rules (the host or a solo
// game) or only ask and present (a co-op client), and call operations that do nothing outside a co-op run.
//
// It owns everything of a co-op game that outlives one world scene: the transport and its remote calls,
// the roster, and the lobby handshake that takes every player from the lobby into one freshly loaded
// world at the same moment (session_lobby.cpp). A LAN game and an online room look the same here: an
// online room is an ordinary session on the loopback address whose datagrams the relay bridge carries.
// During play it carries the traffic of the run (session_play.cpp): the input frames with which a guest
// steers its character on the host, the commands with which it asks for every other change, and the
// letters, results, hurt notices, interface sounds and pings the host sends back.
class Session : public Node {
    QCLASS(Session, Node)
public:
    // The host's peer id, which is also the seat of the host's roster member.
    static constexpr int64_t HOST_PEER = 1;
    // The longest shown name of a roster member, in characters.
    static constexpr size_t NAME_LIMIT = 24;
    static constexpr int64_t PRESTIGE_MAX = 999;

    // The UDP port a lobby is hosted on and joined at unless another is given.
    static constexpr int PORT = 24567;
    // Most roster members, host included; the transport admits one fewer clients.
    static constexpr int LIMIT = 5;
    // The version a client registers with; every peer of a session speaks the same one.
    static constexpr int64_t PROTOCOL = 12;
    // Transport channels 1 to CHANNELS, besides the default channel 0.
    static constexpr int CHANNELS = 4;
    // Bounds of a connected peer's time-out, in milliseconds.
    static constexpr uint32_t TIMEOUT_MIN = 15000;
    static constexpr uint32_t TIMEOUT_MAX = 45000;
    // The measuring interval of the unreliable-packet throttle, which is tuned never to hold packets back.
    static constexpr uint32_t THROTTLE_INTERVAL_MS = 5000;
    // How long the host blocks after its farewell, so the farewell leaves before the transport closes.
    static constexpr uint64_t FAREWELL_MS = 60;
    // Deadlines on the process clock: a connected peer must register, a joining client must get the
    // roster, and every player must load the world, within these.
    static constexpr uint64_t REGISTER_MS = 10000;
    static constexpr uint64_t CONNECT_MS = 12000;
    static constexpr uint64_t LOADING_MS = 25000;
    // Input silence after which a present member's seat may be claimed by a rejoin under its name.
    static constexpr uint64_t SEAT_STALE_MS = 3000;

    static inline const String NO_SEAT{
        "That expedition has already begun, and has no seat under your name. Returning? Use the name you "
        "left "
        "with."};
    static inline const String LOST_HOST{
        "Lost connection to the host. If they are still playing, join again with the same room code or "
        "address to pick up where you left off."};
    static inline const String CONNECT_FAILED{"Could not connect. Check the address, UDP port and firewall."};
    static inline const String CONNECT_TIMED_OUT{
        "Connection timed out. The lobby may be full or already playing."};
    static inline const String LOST_CONNECTION{"Lost connection to the host."};
    static inline const String HOST_LEFT{"The host left the expedition."};
    // Why a co-op run is lost when every character is down.
    static inline const String PARTY_FALLEN{"The party has fallen."};

    // A guest's character whose last input frame is older than this stops.
    static constexpr uint64_t SILENCE_MS = 500;
    // At most COMMANDS_PER_WINDOW commands of one guest are carried out in a window of COMMAND_WINDOW_MS.
    static constexpr int64_t COMMANDS_PER_WINDOW = 60;
    static constexpr uint64_t COMMAND_WINDOW_MS = 1000;
    // A guest's pings closer together than this are dropped, as the atlas drops its own player's.
    static constexpr uint64_t PING_GAP_MS = 400;
    // The flag bits of an input frame.
    static constexpr int64_t FRAME_SWING = 1;
    static constexpr int64_t FRAME_LOCKED = 2;
    static constexpr int64_t FRAME_BUSY = 4;
    static constexpr int64_t FRAME_SPRINT = 8;

    // Where the co-op players stand when the run begins: the first at START, each next one STEP further.
    static constexpr Vector2 START{100.0f, 100.0f};
    static constexpr float STEP = 44.0f;

    // Opens the transport of a new session: a server on `port` at the bind address `address`, admitting
    // LIMIT - 1 clients, or (`server` false) a client to `address` and `port`; both with channels 0 to
    // CHANNELS, compressed, without bandwidth limits, and never relaying between clients. The default
    // opens ENet; a test hands over its in-process transport instead.
    using TransportFactory = std::function<Error(bool server, const String& address, int port,
                                                 std::shared_ptr<MultiplayerPeer>& out)>;
    [[nodiscard]] static Error open_enet(bool server, const String& address, int port,
                                         std::shared_ptr<MultiplayerPeer>& out);

    Session();
    ~Session() override;

    TransportFactory transport_factory = &Session::open_enet;

    // State, written only by the session itself unless said otherwise.
    bool active = false;   // a host or client session exists
    bool playing = false;  // a co-op run has begun, until the session ends
    // Peer id to roster member (seat, name, role, ready, prestige, boons, and absent/fell while away). Its
    // insertion order is the order of the actors and of the seat search. The seat is the peer id the member
    // first registered with and never changes; the key is the member's current peer id.
    Dictionary roster;
    // Peer id to that peer's player character, one per roster member while playing, in roster order.
    std::vector<std::pair<int64_t, ObjectRef<Player>>> actors;
    // The client whose command or simulation step the host is carrying out right now, 0 when none. Only
    // meaningful during that synchronous step; nothing may suspend while it is set.
    int64_t acting_peer = 0;
    String display_name = "Player";  // set by the lobby page before hosting or joining
    StringName calling = StringName("ranger");
    String status;                  // the current status, or why the last session ended
    ObjectRef<Node> world;          // the bound world root while a co-op run plays
    Dictionary ready_peers;         // peer id to true for peers whose world has loaded in this run
    OnlineLobby* online = nullptr;  // made when the session enters the tree; owned as its child
    String last_room;               // written by the online lobby client

    // After every change of the roster, the status or the activity.
    Signal<> changed;
    // After a session ended with a reason, carrying it.
    Signal<String> failed;

    // Queries.
    // True while a session is active and this peer is not the host; false in solo play and on the host.
    // Virtual so that a test can stand in a client's session.
    virtual bool is_client() const;
    // Whether the peer that `node` lives on runs the world's rules: true in solo play, on the host, and for
    // a node outside any tree or in a tree without a session; false only on a co-op client. Every
    // world-changing rule asks this before it acts, so solo, host and guest stay one question.
    static bool runs_rules(const Node* node);
    // The tree's session service, or nullptr when the tree has none (no tree, or no services installed).
    static Session* of(const SceneTree* tree);
    // This peer's id as the transport gave it: the host's (1) in solo play and on the host.
    int64_t local_peer() const;
    // The peer is one this session can call and its connection is fully established.
    bool peer_connected(int64_t peer) const;
    // The member's connection broke after the launch and its seat waits for it; false for no such member.
    bool is_absent(int64_t peer) const;
    // True while the host runs a guest's command: interface sounds then go to that guest.
    bool routes_feedback() const;
    // The UDP port the hosted lobby listens on (the one the system chose for port 0); 0 without one.
    int server_port() const;
    // The remote calls of the session, which the world's replication also sends and hears.
    MultiplayerAPI& multiplayer() const { return *_api; }

    // Entering and leaving a session (session_lobby.cpp).
    // Opens a lobby on `port` (0 for any free port) at `bind_address` ("*" for every interface).
    [[nodiscard]] Error host(int port = PORT, const String& bind_address = "*");
    // Connects to a lobby; the roster arrives once the host has taken the registration.
    [[nodiscard]] Error join(const String& address, int port = PORT);
    // A client's ready toggle; the host's own member is always ready. In an online room the lobby service
    // takes it first, and the host hears it only once the service did.
    void set_ready(bool ready);
    // The host may begin: every member is ready, no online request is under way, the run has not begun.
    bool can_start() const;
    // The host begins the run on every connected member and then here; in an online room only once the
    // lobby service agreed to start the room.
    void start();

    // Operations other subsystems call; outside a co-op run each does nothing, or acts only locally.
    // Virtual so that a test can stand in a client's session that keeps what it would send.
    virtual void command(const String& kind, const Array& args = Array());
    // A playing client's input frame to the host, unreliable and in order; nothing elsewhere.
    virtual void send_input_frame(const Array& frame);
    void ping(const Vector2& point);
    void letter_to_all(const String& title, const String& body, const String& signature = String());
    void show_letter(const String& title, const String& body, const String& signature = String());
    void action_result(const String& message);
    // Virtual so that a test can stand in a session that records what the kits hand over.
    virtual void mirror(const StringName& kind, Node* host_node, const Vector2& position, const Array& args);
    void player_hurt(Player* player, const Vector2& direction);
    virtual void send_ui_sound(const StringName& cue, double volume_db, double pitch, double pitch_jitter);
    // Called by the world root as the last step of building a world: places the party in it.
    void bind_world(Node* world_root);
    // Leaves or closes the session from any state: the host tells its guests first; a run in progress
    // returns this peer to the title. Keeps the reason as `status`, signals changed and, with a reason,
    // failed.
    void disconnect_session(const String& reason = String());
    // The run this client played has ended: the key of its seat is no longer worth keeping.
    void forget_seat();

    // A roster member's shown name: the nickname trimmed of surrounding white space and cut to
    // NAME_LIMIT characters, "Player" when nothing is left.
    static String clean_name(const String& nickname);
    // A roster member's prestige: 0 to PRESTIGE_MAX, 0 when the sent value is not a whole number.
    static int64_t clean_prestige(const Variant& prestige);
    // A roster sent by the host holds only integer keys to member records of the member's field types,
    // at most LIMIT of them; anything else is a roster a client must not take.
    static bool is_roster(const Variant& value);

    void _enter_tree() override;
    void _process(double delta) override;

private:
    // Remote calls (session_lobby.cpp).
    void _register_calls();
    void _register(const Array& args);
    void _roster(const Array& args);
    void _ready_request(const Array& args);
    // Tells the connected members to begin, then begins here.
    void _begin_party();
    void _begin();
    void _loaded();
    void _launch();
    void _told_to_leave(const Array& args);
    void _seat(const Array& args);
    // Draws the key of a member's seat and hands it to that member's client alone.
    void _issue_seat_key(int64_t peer);

    // Seats, absence, rejoining and the party's defeat (session_seats.cpp).
    void _park(int64_t peer);
    void _notice(const String& text);
    void _rejoin(int64_t sender, const Array& args);
    // The roster key of the seat that a rejoin under `name` with `key` may take, 0 when none.
    int64_t _vacant_seat(const String& name, int64_t sender, const Variant& key) const;
    bool _holds_key(const Dictionary& member, int64_t peer, const Variant& key) const;
    void _reseat(int64_t from, int64_t to);
    void _resume(int64_t peer);
    void _rekey_actors();
    void _defeat_test();
    void _drop_stalled_rejoins(uint64_t now);
    Dictionary* _member(int64_t peer);

    // The play traffic (session_play.cpp).
    void _register_play_calls();
    void _input_frame(const Array& args);
    void _stop_silent_actors();
    void _command(const Array& args);
    void _resolve(Player* actor, int64_t sender, const String& kind, const Array& args);
    void _remote_ping(int64_t sender, const Array& args);
    void _ping(const Array& args);
    void _show_letter(const Array& args);
    void _action_result(const Array& args);
    void _player_hurt(const Array& args);
    void _ui_sound(const Array& args);
    // The action result goes to `peer`, shown here when that is this peer.
    void _result_to(int64_t peer, const String& message);
    Player* _actor_of(int64_t peer) const;
    // The loaded guests whose connection stands.
    std::vector<int64_t> _loaded_guests() const;
    void _forget_peer(int64_t peer);

    // Transport events and the lobby's own steps.
    void _on_peer_connected(int64_t peer);
    void _on_connected_to_server();
    void _peer_left(int64_t peer);
    // Sends a call and lets a failed send go: a peer the transport no longer holds misses it, and the
    // session hears of its leaving on its own. A call too large for one packet is lost unseen.
    void _tell(int64_t peer, const StringName& name, const Array& args = Array());
    void _broadcast_roster();
    void _try_launch();
    void _check_deadlines();
    // Tells every connected guest that the host leaves; answers those told.
    std::vector<int64_t> _announce_departure();
    void _tune(int64_t peer);
    // Drops a client: gently (after what is queued for it), or at once.
    void _drop(int64_t peer, bool now = false);
    [[nodiscard]] Error _open(bool server, const String& address, int port);
    // The host's member record, made from this peer's own choices and the profile.
    Dictionary _own_member() const;
    // The roster's peers other than the host whose connection stands, in roster order.
    std::vector<int64_t> _connected_members() const;

    std::unique_ptr<MultiplayerAPI> _api;
    // A client's start of waiting for the roster, on the process clock; none when not waiting.
    std::optional<uint64_t> _connected_at;
    // Set by the begin, cleared again at the launch.
    std::optional<uint64_t> _loading_at;
    // The port the hosted lobby listens on.
    int _port = 0;
    // Connected peers that have not registered yet, with when they connected.
    std::map<int64_t, uint64_t> _unregistered;
    // A farewell arrived: the session ends with it at the end of the frame.
    bool _leaving = false;
    // The transport of a hosted session that ended, still carrying its farewell.
    Farewell _farewell;
    // When the host last took an input frame from each guest.
    std::map<int64_t, uint64_t> _input_times;
    // Each guest's command window: its start and the commands counted in it.
    struct Window {
        uint64_t start = 0;
        int64_t count = 0;
    };
    std::map<int64_t, Window> _action_times;
    // When the host last passed on a ping of each guest.
    std::map<int64_t, uint64_t> _ping_times;
    // The host's key of each seat but its own, by seat; never sent in the roster, logged or shown.
    std::map<int64_t, PackedByteArray> _seat_keys;
    // Rejoined clients that have not loaded yet, with when they were told to begin.
    std::map<int64_t, uint64_t> _rejoining;
    // Where this client joined, for the key it keeps: an address and port, or an online room's code.
    String _place;
};
