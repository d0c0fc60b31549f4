#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"
#include "engine/scene/node2d.h"

class MultiplayerAPI;
class NetSchema;
class Node2D;
class Player;
class Session;

// The world's node "Replication", a child of the world root on every peer while a co-op run plays. It
// gives every entity a net id that all peers agree on (the tag `net_id`). On the host it samples the
// tracked entities 20 times a second and sends each loaded guest what changed: reliable state updates
// (spawns, changed state, removals, the realm), unreliable motion records in size-limited batches, the
// one-shot effects the kits mirror and the end of the run (replication_host.cpp, with the sampling of
// state, motion and poses in replication_sampling.cpp).
class Replication : public Node {
    QCLASS(Replication, Node)
public:
    static constexpr int TICK_RATE = 20;
    static constexpr int REPEATS = 3;
    static constexpr double NEAR = 1100.0;
    static constexpr int FAR_STRIDE = 4;
    static constexpr double FX_RANGE = 1500.0;
    static constexpr int64_t BATCH_BYTES = 1100;
    static constexpr int SCAN_STRIDE = 20;
    static constexpr int MOTION_CHANNEL = 3;
    // The quest log's Alchemist, research and barricade, tracked by these ids from the start although they
    // enter the world only when the chain needs them.
    static constexpr std::array<const char*, 3> QUEST_PIECES{"quest_alchemist", "quest_research",
                                                             "quest_barricade"};
    // The four recipe pages, in recipe order, known by name the same way.
    static constexpr std::array<const char*, 4> RECIPE_PIECES{"quest_recipe0", "quest_recipe1",
                                                              "quest_recipe2", "quest_recipe3"};
    static constexpr int FX_CHANNEL = 4;
    // A hot mark lasts long enough for a record and its repeats to reach a far viewer.
    static constexpr int64_t HOT_TICKS = FAR_STRIDE * (REPEATS + 2);
    // The size estimate of an entity that has no record yet.
    static constexpr int64_t UNKNOWN_SIZE = 64;

    // The rows of FACTORIES: what a guest makes for a spawned entity. A scene row matches an instance
    // of that scene; a kind row the exact kind of that name, and a guest makes a new one of that kind.
    struct Factory {
        const char* scene;  // empty for a kind row
        const char* kind;   // empty for a scene row
        Node* (*make)();    // none for a scene row and for a kind a guest makes by its own rule
    };
    static const std::array<Factory, 18> FACTORIES;
    // The row the object matches first, -1 when none.
    static int factory_of(const Node* object);

    // A guest's copies are shown this far behind the host, on a clock that follows the host's time.
    static constexpr size_t BUFFER = 8;
    static constexpr double INTERPOLATION_DELAY = 0.1;
    static constexpr double MAX_JITTER = 0.15;
    static constexpr double EXTRAPOLATION = 0.05;
    static constexpr double SNAP_DISTANCE = 160.0;
    // Per second: the offset falls by OFFSET_DRIFT and the jitter by JITTER_DRIFT. The shown time jumps
    // when it is off by more than JUMP, else bends its rate by at most RATE_BEND.
    static constexpr double OFFSET_DRIFT = 0.01;
    static constexpr double JITTER_DRIFT = 0.02;
    static constexpr double JUMP = 0.25;
    static constexpr double RATE_BEND = 0.1;
    // Motion for an id whose spawn has not come yet is held this long in host time, for at most this
    // many ids: the spawn travels reliably and may land after the motion the host sent behind it.
    static constexpr double EARLY_SECONDS = 5.0;
    static constexpr size_t EARLY_LIMIT = 256;

    // The keys of a full record and of a pose, as they travel.
    static inline const Variant STATE_KEY{"state"};
    static inline const Variant BASELINE_KEY{"baseline"};
    static inline const Variant MOTION_KEY{"motion"};
    static inline const Variant FACTORY_KEY{"factory"};
    static inline const Variant T_KEY{"t"};
    static inline const Variant V_KEY{"v"};
    static inline const Variant M_KEY{"m"};
    static inline const Variant S_KEY{"s"};
    static inline const Variant F_KEY{"f"};
    static inline const Variant H_KEY{"h"};
    static inline const Variant Y_KEY{"y"};
    static inline const Variant A_KEY{"a"};
    static inline const StringName NET_ID{"net_id"};
    static inline const StringName SWING_SERIAL{"network_swing_serial"};

    // The remote calls.
    static inline const StringName STATE_UPDATE{"_state_update"};
    static inline const StringName MOTION{"_motion"};
    static inline const StringName FX{"_fx"};
    static inline const StringName END{"_end"};
    // A guest's word that its first whole state has arrived.
    static inline const StringName SYNCED{"_synced"};

    Replication();
    ~Replication() override;

    // The tracked object under a net id, or nullptr.
    Node* tracked(const String& net_id) const;
    // Every tracked net id, in tracking order.
    const std::vector<String>& tracked_ids() const { return _order; }

    // Counts every state key of a tracked object as changed in the host's next update, so that every
    // guest takes all of its state again; nothing for an object that is not tracked.
    void restate(const Node* object);

    // An effect made on the host, for every guest that has the full state and is near enough; called by
    // the session's mirror.
    void broadcast_fx(const StringName& kind, Node* host_node, const Vector2& position, const Array& args);

    // The host's replication tick count and its time: physics ticks since the tree began over their rate.
    int64_t tick_count() const { return _tick; }
    double host_time() const;

    // What the last host tick did, for the checks of its schedule: the ids that were due, and those whose
    // motion was sampled.
    const std::vector<String>& last_due() const { return _due; }
    const std::vector<String>& last_sampled() const { return _sampled_now; }
    // How long the last host tick took on the wall clock, in microseconds; the benchmark reads it.
    double last_tick_usec() const { return _tick_usec; }
    // The guests that have had the full state.
    size_t synced_guests() const { return _full_state.size(); }

    // A handle that tells a freed object by its id alone, without a cast: a tick reads thousands.
    template <class T>
    struct Held {
        ObjectID id = 0;
        T* raw = nullptr;
        Held& operator=(T* object) {
            id = object ? object->get_instance_id() : 0;
            raw = object;
            return *this;
        }
        T* get() const { return raw && ObjectDB::get(id) == static_cast<const Object*>(raw) ? raw : nullptr; }
    };
    // One drawn part of an entity as the baseline caught it, kept typed so that a sample compares it
    // without building anything, and with the part itself so that no sample walks the tree again.
    struct PoseSlot {
        Held<Node2D> part;
        Variant path;
        int kind = 0;  // 0 any 2D object, 1 a sprite, 2 an animated sprite
        Transform2D t;
        bool v = true;
        Color m, s;
        int64_t f = 0;
        bool h = false;
        bool y = false;
        StringName a;
    };

    // A guest's clock: host time minus local time (NaN before the first message), the jitter, and the
    // host time being shown (NaN before the first frame); whether the first full state has arrived.
    double clock_offset() const { return _offset; }
    double jitter() const { return _jitter; }
    double render_time() const { return _render; }
    bool is_synced() const { return _synced; }
    // The number of records buffered for a copy, and whether its buffer is being played.
    size_t buffered(const String& net_id) const;
    bool is_active(const String& net_id) const;

    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

private:
    struct Tracked {
        Held<Node> object;
        const NetSchema* schema = nullptr;
        int factory = -1;
        bool sampled = false;
        std::vector<StringName> keys;  // the state keys, fixed at the first sample
        std::vector<Variant> state;    // their last values
        Variant motion;                // the last motion record
        int64_t version = 0;
        int64_t estimate = UNKNOWN_SIZE;
        Dictionary baseline;
        std::vector<PoseSlot> poses;  // the baseline's parts, in its order
        int64_t hot_at = -1;          // the tick of the last change, -1 while not hot
        int64_t due_at = -1;          // the tick it was last due in the scan
        uint32_t hash = 0;            // spreads a far entity's sends over the ticks
        bool restate = false;         // send every state key in the next update
    };
    // A guest's copy of one entity: its buffered records [host time, record, applied] in increasing time,
    // whether the buffer is being played, and the last record passed by.
    struct Buffered {
        double time = 0.0;
        Array record;
        bool applied = false;
    };
    struct Copy {
        std::deque<Buffered> buffer;
        bool active = false;
        bool has_trail = false;
        double trail_time = 0.0;
        Vector2 trail_root;
    };
    struct Sent {
        int64_t version = -1;
        int repeats = 0;
    };

    // The start, on both sides.
    void _start();
    void _track(const String& id, Node* object);
    void _register_calls();

    // The host's tick (replication_host.cpp).
    void _host_tick();
    void _discover();
    void _send(const Dictionary& spawns, const Dictionary& changes, const Array& removed, int64_t realm);
    void _send_motion(int64_t peer);
    void _forget(const String& id);
    Dictionary _full_record(const Tracked& entry) const;
    void _mark_hot(const String& id, Tracked& entry);
    int64_t _realm() const;
    Node2D* _viewer_of(int64_t peer) const;
    std::vector<int64_t> _ready_guests() const;
    void _on_ended(bool won, const String& reason);
    void _on_synced();
    // Sends a call to one guest and lets a failed send go: a guest the transport no longer holds misses
    // it, and the session hears of its leaving on its own. A call too large for one packet is lost unseen.
    void _tell(int64_t peer, const StringName& name, const Array& args);

    // Sampling (replication_sampling.cpp).
    // The state keys of an entity, in the order they are sampled.
    static std::vector<StringName> _state_keys(Node* object, const NetSchema& schema);
    static void _sample_state(Node* object, const NetSchema& schema, const std::vector<StringName>& keys,
                              std::vector<Variant>& out);
    static Variant _state_value(Node* object, const StringName& key);
    Array _sample_motion(Node* object, const NetSchema& schema, const std::vector<PoseSlot>& poses) const;
    // The parts whose poses an entity sends, with their poses now; and those poses as the baseline.
    static std::vector<PoseSlot> _pose_slots(Node* object, const NetSchema& schema);
    static Dictionary _baseline_of(const std::vector<PoseSlot>& poses);

    // A guest's side (replication_client.cpp, replication_motion.cpp).
    bool _own(const Node* object) const;
    void _client_switches(Node* object);
    void _on_state_update(const Array& args);
    void _on_motion(const Array& args);
    void _hold_early(const String& id, double time, const Array& record);
    void _on_fx(const Array& args);
    void _on_end(const Array& args);
    static bool _fits_field(const PropertyInfo& field, const Variant& value);
    static bool _is_record(const Array& record);
    // A record's root as a transform: a position gives one with that origin and no turn; false when the
    // root is neither a finite position nor a finite transform.
    static bool _root_transform(const Variant& root, Transform2D& out);
    void _set_fields(Node* object, const Dictionary& state);
    Node* _create(const Dictionary& record) const;
    void _spawn(const String& id, const Dictionary& record, double time);
    void _remove(const String& id);
    void _apply_state(Node* object, const Dictionary& state);
    void _apply_player_state(Player* player, const Dictionary& state);
    static double _local_now();
    void _observe(double host_time);
    void _advance_clock();
    void _swing_and_face(Player* player, const Array& extra, bool passed);
    void _apply_motion(const String& id, Node* object, const Array& record, bool passed);
    void _own_motion(Player* player, const Array& record);
    void _blend(const String& id, Node* object, const Array& from, const Array& to, float weight);
    bool _extrapolate(Node* object, const Copy& copy, const Buffered& last);
    void _announce(Node* object);
    void _refocus();

    Session* _session() const;
    MultiplayerAPI* _api() const;

    ObjectRef<Node> _world;
    ObjectRef<Node> _entities;
    std::unordered_map<String, Tracked> _tracked;
    std::vector<String> _order;      // tracking order
    std::vector<Tracked*> _entries;  // their entries, in the same order
    std::vector<String> _scan;       // the rolling scan list
    size_t _cursor = 0;
    int64_t _tick = 0;
    int64_t _discovered = 0;
    int64_t _realm_sent = -1;
    // Ids marked hot, in the order in which they became hot.
    std::vector<String> _hot;
    std::unordered_map<int64_t, std::unordered_map<String, Sent>> _sent;
    std::unordered_set<int64_t> _full_state;
    // The motion versions each guest's first whole state carried, until the guest says it arrived.
    std::unordered_map<int64_t, std::unordered_map<String, int64_t>> _snapshots;
    // Children of Entities added since the last tick, looked at by the next discovery.
    std::vector<ObjectRef<Node>> _arrivals;
    std::vector<String> _due;
    std::vector<String> _sampled_now;
    double _tick_usec = 0.0;

    std::unordered_map<String, Copy> _copies;
    // The newest motion of each id not tracked here yet, for its spawn to take up.
    std::unordered_map<String, Buffered> _early;
    double _offset = std::numeric_limits<double>::quiet_NaN();
    double _jitter = 0.0;
    double _render = std::numeric_limits<double>::quiet_NaN();
    std::optional<double> _last_frame;
    bool _synced = false;
    bool _ended = false;
};
