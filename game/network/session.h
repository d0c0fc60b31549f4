#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

class OnlineLobby;
class Player;
class SceneTree;

// The co-op session, one of the project-wide services: it exists in every game, solo or co-op, and lives
// for the whole process (see Services). Harvest, building, quests and the interface hold no co-op logic
// of their own: they read its state and queries to learn whether they run the rules (the host or a solo
// game) or only ask and present (a co-op client), and call operations that do nothing outside a co-op run.
//
// This build has the solo face only: no session can be entered yet, so every member keeps its solo
// value and every operation does what it does outside a co-op run.
// Gap: `host` and `join`, the roster handshake and lobby, the begin, load and launch, seats and
// rejoining, input frames, commands, host messages and the transport they travel on belong to the co-op
// connection, which is not part of this build.
class Session : public Node {
    QCLASS(Session, Node)
public:
    // The host's peer id, which is also the seat of the host's roster member.
    static constexpr int64_t HOST_PEER = 1;
    // The longest shown name of a roster member, in characters.
    static constexpr size_t NAME_LIMIT = 24;
    static constexpr int64_t PRESTIGE_MAX = 999;

    Session();

    // State, written only by the session itself unless said otherwise.
    bool active = false;   // a host or client session exists
    bool playing = false;  // a co-op run has begun, until the session ends
    // Peer id to roster member (seat, name, role, ready, prestige, boons, and absent/fell while away). Its
    // insertion order is the order of the actors and of the seat search.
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
    // This peer's id: the host's (1) in solo play and on the host.
    int64_t local_peer() const { return _local_peer; }
    bool peer_connected(int64_t peer) const;
    bool is_absent(int64_t peer) const;
    // True while the host runs a guest's command: interface sounds then go to that guest.
    bool routes_feedback() const;

    // Operations other subsystems call; outside a co-op run each does nothing, or acts only locally.
    void command(const String& kind, const Array& args = Array());
    void ping(const Vector2& point);
    void letter_to_all(const String& title, const String& body, const String& signature = String());
    void show_letter(const String& title, const String& body, const String& signature = String());
    void action_result(const String& message);
    // Virtual so that a test can stand in a session that records what the kits hand over.
    virtual void mirror(const StringName& kind, Node* host_node, const Vector2& position, const Array& args);
    void player_hurt(Player* player, const Vector2& direction);
    virtual void send_ui_sound(const StringName& cue, double volume_db, double pitch, double pitch_jitter);
    void bind_world(Node* world_root);
    // Ends the session: clears the state, keeps the reason as `status`, signals changed and, with a
    // reason, failed. Outside a run the world is left as it is.
    void disconnect_session(const String& reason = String());

    // A roster member's shown name: the nickname trimmed of surrounding white space and cut to
    // NAME_LIMIT characters, "Player" when nothing is left.
    static String clean_name(const String& nickname);
    // A roster member's prestige: 0 to PRESTIGE_MAX, 0 when the sent value is not a whole number.
    static int64_t clean_prestige(const Variant& prestige);
    // Gap: a member's role must be a calling of PlayerClass and its boons are cleaned by Boons; both
    // checks join the registration of the co-op connection together with those catalogues.

    void _enter_tree() override;
    void _process(double delta) override;

private:
    // The offline peer answers as the host, so a solo game runs every rule itself.
    // Gap: the transport of the co-op connection gives joined clients their own id.
    int64_t _local_peer = HOST_PEER;
};
