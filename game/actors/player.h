#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/physics/character_body2d.h"
#include "engine/physics/kinematic_collision2d.h"
#include "engine/physics/physics_ray_query_parameters2d.h"
#include "game/building/inventory.h"
#include "game/items/boons.h"
#include "game/items/cost.h"
#include "game/items/id_table.h"
#include "game/items/items.h"

class EngineerTurret;
class Node2D;
class PlayerAnimation;
class PlayerWeapon;
class NightmareSpider;
class Projectile;
class Lantern;
class Polygon2D;
class Sprite2D;
class Tween;

// The character of one player: a body that walks the forest, swings its calling's weapon, casts its
// skills, carries a pack, is bitten, falls, rises again and gains levels. Every peer of a co-op run holds
// one per roster member, and who drives each one decides which of its rules run (see `Role`).
//
// One class over several files, each along one seam of its work: player.cpp (state, flags with side
// effects, start-up and the order of every tick), player_movement.cpp (desired velocity, the rate and
// turn model, wall glide, the slide loop, dash, root and slow, teleport), player_presentation.cpp (body
// pose, aura, presentation sync), player_input.cpp (the order of one input event, aiming, forwarded
// clicks), player_items.cpp (hotbar, potions and food, dropping, the held tool, taking a calling),
// player_interaction.cpp (focus, interacting, the hop), player_health.cpp, player_levels.cpp,
// player_swing.cpp (swing requests and aim assistance), player_strikes.cpp (the blow, its damage and
// feel), player_forging.cpp, player_prediction.cpp (a guest's reports and corrections, the host's
// following of them, the replica's presentation) and the skills' files.
class Player : public CharacterBody2D {
    QCLASS(Player, CharacterBody2D)
public:
    static constexpr const char* SCENE = "scenes/actors/Player";

    // Physics layers: players stand on 2 and meet the world (1); structures (8) join the mask at start-up.
    static constexpr uint32_t WORLD_LAYER = 1;
    static constexpr uint32_t PLAYERS_LAYER = 2;
    static constexpr uint32_t STRUCTURES_LAYER = 8;

    // A guest's copy keeps its own physics tick: replication must never stop it, since the predicted
    // avatar simulates and every copy presents itself there.
    static constexpr bool NET_LOCAL_PHYSICS = true;

    static constexpr double JUMP_DURATION = 0.55;
    static constexpr double JUMP_HEIGHT = 26.0;
    static constexpr double WEB_SLOW_MULTIPLIER = 0.5;
    static constexpr double SPEED_POTION_MULTIPLIER = 1.5;
    static constexpr double BOLD_SPEED = 1.3;
    static constexpr double OVERDRIVE_MULTIPLIER = 1.5;
    static constexpr double WOLF_SPEED = 1.3;
    static constexpr double SPRINT_MULTIPLIER = 1.6;
    static constexpr double BOW_MOVE_SPEED = 0.8;
    static constexpr double SWING_MOVE_SPEED = 0.35;
    // Near enough to a stop in one tick: a committed swing plants the feet.
    static constexpr double COMMITTED_RATE = 9000.0;
    static constexpr double DASH_SPEED = 720.0;
    static constexpr double DASH_SECONDS = 0.2;
    static constexpr double AIM_ARROW_LENGTH = 144.0;
    static constexpr double HITSTOP_SHUDDER = 1.3;
    static constexpr Vector2 LANTERN_TARGET{0.0f, -24.0f};
    static constexpr double SHADOW_REST = 0.42;
    static constexpr double SHADOW_AIRBORNE = 0.28;
    static constexpr const char* SHADOW_TEXTURE = "assets/sprites/environment/shadow.svg";
    static constexpr float BODY_RADIUS = 10.0f;

    // Input, items and interaction.
    static constexpr int HOTBAR = Inventory::HOTBAR;
    static constexpr double INTERACT_RANGE = 58.0;
    static constexpr double DROP_DISTANCE = 34.0;
    // How far ahead of the player the stick's aim point lies.
    static constexpr double STRIKE_RANGE = 78.0;
    static constexpr double SWING_BUFFER = 0.24;
    // A stick pushed less than this far aims along the figure's facing.
    static constexpr double STICK_AIM_MIN = 0.25;
    static constexpr double TURRET_STEP = 3.14159265358979323846 / 8.0;
    static constexpr double SPEED_POTION_DURATION = 5.0;
    static constexpr double SPEED_POTION_DRAIN = 2.0;
    static constexpr double STONESKIN_TAKEN = 0.5;
    static constexpr double MENDING_RATE = 5.0;
    static constexpr double FURY_DEALT = 1.5;
    static constexpr double FURY_TAKEN = 1.25;
    static constexpr const char* HASTE_TEXT = "Haste: +50% speed / -2 HP per second";
    static constexpr Color HASTE_COLOR{0xd2 / 255.0f, 0xa0 / 255.0f, 0xef / 255.0f, 1.0f};

    // Movement tunables of the player scene, shared by every calling.
    struct Tuning {
        double max_speed = 140.0;
        double acceleration = 1200.0;
        double deceleration = 1600.0;
        double turn_acceleration = 2800.0;
        double glide_dead_zone = 0.08;
        double glide_speed = 0.45;
    };

    // Motion state of the last tick.
    struct Motion {
        Vector2 move_input;       // this tick's movement input, length at most 1
        Vector2 travel_velocity;  // this tick's actual displacement over the step
        bool sprinting = false;   // any movement input: selects the running gait only
    };

    // Timed states that movement reads; all count down by the tick, never below 0.
    struct TimedStates {
        double jump_remaining = 0.0;
        double web_remaining = 0.0;
        double web_slow_remaining = 0.0;
        double speed_potion_remaining = 0.0;
        double speed_potion_drain = 0.0;
        bool free_haste = false;
        double bold_remaining = 0.0;
        bool bold_ready = false;
        double boost_remaining = 0.0;
        double empowered_remaining = 0.0;
        double defensive_forge_remaining = 0.0;
        double iron_courage_remaining = 0.0;
        double last_stand_remaining = 0.0;
        double whirl_remaining = 0.0;
        double stoneskin_remaining = 0.0;
        double mending_remaining = 0.0;
        double fury_remaining = 0.0;
    };

    // What a guest's input frames and forwarded clicks bring to the host's copy of its avatar; the
    // session writes them there.
    struct NetInput {
        Vector2 network_move;
        Vector2 network_aim;
        bool network_swing = false;
        bool network_sprint = false;
    };

    // What the avatar itself counts for its peers: swings begun, the last report acknowledged and the
    // teleports applied.
    struct NetState {
        int64_t network_swing_serial = 0;
        double network_ack = -1.0;
        int64_t net_teleport_counter = 0;
        Vector2 net_teleport_position;
    };

    // The potions other than haste: each runs its own timer, and drinking one while it runs is refused.
    struct Potion {
        StringName item;
        double TimedStates::*timer;
        double seconds;
        const char* text;
        Color color;
    };
    static const std::array<Potion, 3> POTIONS;

    enum class Role { SOLO, HOST_OWN, REMOTE_CONTROLLED, PREDICTED, REPLICA };

    // What the movement needs of a physics tick, gathered so the rule can be stated (and checked) apart
    // from the body that follows it.
    struct MoveState {
        bool locked = false;
        bool attacking = false;
        bool bow = false;        // the held weapon swings in the "bow" style
        bool committed = false;  // the swing has not passed the end of its follow-through
        bool haste = false;
        bool bold = false;
        bool overdrive = false;
        bool wolf = false;
        bool slowed = false;
    };

    Player();
    ~Player() override;

    // A fresh player scene: the body with its feet's collision circle, the ground shadow, the figure
    // "Visual" and the "Lantern". Registered under SCENE.
    static Node* make_scene();

    // Identity and co-op.
    int64_t network_id = 0;  // the owning peer (1 is the host; 0 in solo play)
    int64_t seat = 0;
    NetInput net_input;
    const NetState& net_state() const { return _net; }

    // Progress and health.
    int64_t experience = 0;  // total experience gained in this run
    int64_t level = 1;
    int64_t level_damage_bonus = 0;
    int64_t max_health = 100;
    int64_t health = 100;
    bool dead = false;     // fallen (or parked): out of the group "player" until revived
    StringName killed_by;  // the cause of the last fall ("bite", "entity" or "potion"); empty while alive
    std::vector<StringName> boons;
    Boons::Stats boon_stats;  // the sums of the stats of `boons`
    int64_t prestige = 0;
    int64_t kills = 0;

    // Calling and items.
    StringName role;
    PlayerWeapon* weapon = nullptr;  // the child "Weapon", made at start-up
    const std::unique_ptr<Inventory> inventory = std::make_unique<Inventory>();  // made with the player
    int64_t selected_slot = 0;
    ObjectRef<Node> focus;

    // The scene's children, found at start-up; either may be missing on a bare player.
    PlayerAnimation* animation() const { return _view.animation; }
    Lantern* lantern() const { return _view.lantern; }

    // The movement's tunables, its last tick and its timed states: written only by the player's own rules
    // (and by name, through the properties, by replication and the checkpoint).
    const Tuning& tuning() const { return _tuning; }
    const Motion& motion() const { return _motion; }
    const TimedStates& timed() const { return _timed; }

    // Signals.
    Signal<int64_t> experience_changed;
    Signal<Node*> focus_changed;
    Signal<int64_t> selected_changed;
    Signal<Vector2> hurt;
    Signal<int64_t, int64_t> health_changed;
    Signal<> died;
    Signal<> revived;

    // Flags also set from outside (build mode, the pack, the atlas, the menu; a guest's input frames).
    // Each assignment has side effects, so they are reached only through these.
    bool is_busy() const { return _busy; }
    void set_busy(bool on);
    bool is_controls_locked() const { return _controls_locked; }
    void set_controls_locked(bool on);
    bool is_wolf_form() const { return _wolf_form; }
    void set_wolf_form(bool on);

    // The fields a guest keeps from its own simulation of its own avatar; replication leaves them alone.
    static constexpr std::array<const char*, 6> PREDICTED{"travel_velocity", "move_input",  "jump_remaining",
                                                          "boost_remaining", "_roll_time", "_roll_direction"};
    static bool is_predicted(const StringName& field);
    // A guest's own selection is younger than this: the host's older word about it waits.
    static constexpr int64_t SELECTION_TRUST_MS = 1000;
    bool predicting_selection() const;

    // Who drives this avatar, from the session and `network_id`.
    Role get_role() const;
    // The solo avatar, the host's own and a guest's own: the avatar this peer's player sees through.
    bool is_local() const;

    // Jump to a point: no slide of the drawn body from the old place, no motion carried over.
    void teleport(Vector2 to);
    // The aim arrow's outline along +x, eight points.
    static std::vector<Vector2> aim_polygon(double length);

    // The movement rules, as pure functions of the tunables.
    // The rate at which the velocity moves toward a desired one.
    double rate_toward(Vector2 current, Vector2 desired) const;
    // The desired velocity before the speed factors, with the rate to use, and the factors applied after.
    void choose_desired(const MoveState& state, Vector2& desired, double& rate, double delta);
    static Vector2 apply_speed_factors(Vector2 desired, const MoveState& state);
    // A desired velocity bent along the wall it would run into over the step, or stopped when it pushes
    // almost straight in.
    Vector2 glide(Vector2 desired, double delta);
    // The share of the speed kept at a sideways share, past the glide's dead zone.
    double glide_keep(double sideways) const;

    // Items and the hotbar. Refusals answer false or do nothing; on a guest most of these only send
    // the wish to the host.
    void select_slot(int64_t slot);
    bool use_slot(int64_t slot);
    bool use_held();
    void use_chosen();
    void drop_slot(int64_t index);
    // Make what the player lays in the world, not yet in the tree: the pile that holds items put down, and
    // the cross where a co-op player fell. Both are props, above the player, so the game's scene
    // registration hands the makers over; without them nothing is laid down and the items stay in the pack.
    using PileMaker = Node2D* (*)(const StringName& item, int64_t amount, bool glints);
    using CrossMaker = Node2D* (*)(int64_t fallen_id);
    static PileMaker pile_maker;
    static CrossMaker cross_maker;
    StringName held_tool() const;
    void _sync_held();
    void take_role(const StringName& calling);

    // Interaction and the hop.
    void interact_with_focus();
    void jump();

    // A guest's forwarded click, taken on the host: [button 1 or 2, world point, optional turret
    // bearing]. Anything malformed is dropped; answers whether it was taken.
    bool take_click(const Array& args);

    // The host's copy of a guest's avatar keeps the guest's reports of where it stands, for the copy to
    // follow: only reports for the teleport the guest has applied and newer than the last kept, at most
    // MAX_REPORTS of them, the oldest dropped first.
    static constexpr size_t MAX_REPORTS = 48;
    void receive_report(int64_t sequence, Vector2 position, int64_t teleport_counter);
    // The kept reports, oldest first, as (sequence, position).
    std::vector<std::pair<int64_t, Vector2>> kept_reports() const;

    // The co-op prediction. The host's copy plays the reports back REPORT_CUSHION sequence numbers behind
    // the newest, faster when it lags (up to PACE_MOST), slower when it is close (down to PACE_LEAST), and
    // jumps back to the cushion when it lags more than REANCHOR behind. What it may move refills at the
    // free top speed times REPORT_ALLOWANCE and never holds more than REPORT_RESERVE pixels.
    static constexpr int64_t REPORT_CUSHION = 4;
    static constexpr int64_t REANCHOR = 8 * REPORT_CUSHION;
    static constexpr double PACE_SLOPE = 0.08;
    static constexpr double PACE_LEAST = 0.75;
    static constexpr double PACE_MOST = 1.5;
    static constexpr double REPORT_ALLOWANCE = 1.25;
    static constexpr double REPORT_RESERVE = 260.0;
    // The guest's own avatar remembers HISTORY positions and eases a difference from the host above
    // CORRECTION_TOLERANCE away by CORRECTION_EASE of what is left a tick; one above CORRECTION_SNAP, or
    // the last CORRECTION_SETTLE of one, goes at once.
    static constexpr size_t HISTORY = 180;
    static constexpr double CORRECTION_TOLERANCE = 5.0;
    static constexpr double CORRECTION_SNAP = 120.0;
    static constexpr double CORRECTION_EASE = 0.2;
    static constexpr double CORRECTION_SETTLE = 0.5;
    // Compares where the host has this guest's avatar, at a playback position in sequence numbers, with
    // where the avatar itself was then, and replaces the pending correction with the difference.
    void reconcile(Vector2 host_position, double playback);
    // Jumps the guest's own avatar to the place of the host's last teleport and forgets what it predicted
    // before it; nothing before the first teleport, nor again for a counter already applied.
    void apply_teleport();
    // What is still to be corrected, and the sequence number of the last tick.
    Vector2 pending_correction() const { return _correction; }
    int64_t sequence() const { return _seq; }

    // Health, falling and revival. Damage, regeneration and death are decided only where the world is
    // simulated; a guest's copies only present what replication brings.
    static constexpr double HURT_GRACE = 0.55;
    static constexpr double HURT_KNOCKBACK = 260.0;
    static constexpr double REGEN_RATE = 4.0;
    static constexpr double REGEN_DELAY = 3.0;
    static constexpr double DEVOTION_REGEN = 2.0;
    static constexpr double UNBROKEN_DELAY = 6.0;
    static constexpr int64_t COURAGE_KILLS = 10;
    static constexpr double COURAGE_STEP = 0.01;
    static constexpr double COURAGE_MOST = 0.2;
    static constexpr double FORGE_REDUCTION = 0.5;
    static constexpr double IRON_COURAGE_TAKEN = 0.4;
    static constexpr Vector2 CANDLE_DROP{64.0f, 26.0f};
    static constexpr Vector2 MUSHROOM_DROP{-64.0f, 26.0f};
    static constexpr double REVIVE_GRACE = 2.0;
    static constexpr int64_t BITE_DAMAGE = 10;

    // A bite or a glob; false when it is refused (grace, fallen, evading) and the attacker missed.
    bool receive_hit(Vector2 direction, Node* source, int64_t damage = BITE_DAMAGE);
    void apply_web();
    // The Entity takes the player, from its position: grace, defences and Last Stand do not help.
    void devour(Vector2 from);
    void heal(int64_t amount);
    void present_hurt(Vector2 direction);
    // Rise again at a point; does nothing for a player who is alive.
    void revive(Vector2 at);
    void present_revive();
    // A guest's connection was lost: out of the world's reach until the guest rejoins, without a fall.
    void park();
    void _die(Vector2 direction);
    // The living player nearest to the origin, or none.
    static Player* nearest_alive(const Node2D* origin);
    // How much less damage the sword slinger takes for the kills of this run, 0 for the other callings.
    double courage() const;
    // The share of a hit's damage that gets through the defences that run now.
    double damage_taken() const;

    // Swing, aim assist and strikes. Damage and every target's answer are decided only where the world is
    // simulated; a guest's own avatar swings at once for its feel and only predicts what its blow meets.
    static constexpr double ASSIST_ANGLE = 0.7;
    static constexpr double ASSIST_REACH = 26.0;
    static constexpr double ARROW_ASSIST_RANGE = 500.0;
    static constexpr double ARROW_ASSIST_ANGLE = 0.16;
    static constexpr double ARROW_CREATURE_CURSOR = 70.0;
    static constexpr double ARROW_CREATURE_ANGLE = 0.1;
    // A target this near is struck whichever way the blow goes; farther ones only in front of it.
    static constexpr double POINT_BLANK = 12.0;
    static constexpr double FRONT_DOT = 0.25;
    static constexpr int64_t BOLD_DAMAGE = 30;
    static constexpr double BOLD_DAUNT = 1.0;
    static constexpr int64_t WOLF_BITE_HEAL = 3;
    static constexpr double FANGS_SHARE = 0.9;
    static constexpr double PACT_MULTIPLIER = 1.4;

    // The feel of a blow's answer: how long the weapon stands still, and how hard the local camera shakes.
    struct Impact {
        double hitstop = 0.0;
        double trauma = 0.0;
    };
    // Keyed by the outcome a target answers to a blow; an outcome it does not hold is felt not at all.
    static const IdTable<Impact> IMPACTS;
    static Impact impact_for(const StringName& outcome);
    static double hitstop_for(const StringName& outcome);

    // Begins a swing toward an offset from the player, turned by assistance; false when it cannot begin.
    bool begin_swing(Vector2 offset);
    // The unit direction of a swing at an aim offset, turned toward the best target the weapon can meet.
    Vector2 assisted_direction(Vector2 offset);
    // The held tool's reach, and its damage before the level and the multiplier.
    double reach() const;
    int64_t tool_damage() const;
    double damage_multiplier() const;
    // One blow's damage on a target, as the running swing deals it.
    int64_t melee_damage(Node* target) const;
    // The members of "melee_targets" that a blow along the direction meets, in group order.
    std::vector<Node2D*> strike_targets(Vector2 direction);

    // Forges the recipe's weapon from the pack; empty on success, else why not, with nothing changed.
    [[nodiscard]] String upgrade_weapon(const Items::Recipe& recipe);
    // The recipe of this player's own calling that forges `item`, whatever anybody else says it costs.
    std::optional<Items::Recipe> upgrade_recipe(const StringName& item) const;

    // Experience and levels.
    static constexpr int64_t MAX_LEVEL = 20;
    static constexpr int64_t BASE_HEALTH = 100;
    static constexpr int64_t LEVEL_HEALTH = 5;
    static constexpr int64_t LEVEL_DAMAGE = 1;
    static constexpr int64_t LEVEL_COST = 100;
    static constexpr int64_t LEVEL_COST_GROWTH = 30;
    static constexpr double SHARE_RADIUS = 900.0;
    static constexpr int64_t LEVEL_UP_HEALTH = 25;

    void earn_kill_experience(int64_t amount);
    void add_experience(int64_t amount);
    void apply_level();
    static int64_t level_for(int64_t total);
    static int64_t experience_for(int64_t level);
    // The float text of a level gained: "LEVEL 7  +health  +damage", or "LEVEL 20  (MAX)".
    static String level_up_text(int64_t reached);
    // Boons brought into the run, as declared (a list from the wire or a checkpoint) or as the profile
    // hands them; anything that is not a boon is dropped.
    void take_boons(const Variant& ids);
    void take_boons(const std::vector<StringName>& ids);
    void grant_boon_items();
    // What gathering `amount` of `item` yields this player: its calling's rule and its boons' bonus.
    int64_t gathered(const StringName& item, int64_t amount) const;
    // What this player pays for a build costing `cost`, after its calling's rule.
    Cost build_cost(const Cost& cost) const;

    // Skill slots, cooldowns and casting. A cast runs on the peer whose player casts it; a guest's own
    // peer runs only its cast-time part and sends it on, and the host runs it again on its copy of the
    // guest's avatar, where the world-changing part happens.
    static constexpr double SKILL_GROWTH = 0.03;
    static constexpr double EFFECT_GROWTH = 0.015;
    // How early a guest's cast may reach the host before the host's copy of the cooldown has run out.
    static constexpr double CAST_TOLERANCE = 0.3;
    static constexpr int64_t TURRET_CHARGES = 3;
    static constexpr double TURRET_RECHARGE = 18.0;
    // Turrets a player may have standing at once; placing another takes the oldest down.
    static constexpr size_t TURRETS = 3;
    // The share of the level bonus that the ground effects that tick take.
    static constexpr double GROUND_FLAT = 0.4;

    // The ranger's, engineer's and cleric's skills (pixels, seconds, damage and heal points).
    static constexpr double LEAF_VORTEX_DAMAGE = 22.0;
    static constexpr double LEAF_VORTEX_RADIUS = 150.0;
    static constexpr double LEAF_VORTEX_THROW = 420.0;
    static constexpr double LEAF_VORTEX_SLOW_SECONDS = 1.6;
    static constexpr double PIERCING_ARROW_DAMAGE = 32.0;
    static constexpr int64_t PIERCING_ARROW_PIERCE = 3;
    static constexpr double THORN_SNARE_RANGE = 380.0;
    static constexpr double THORN_SNARE_RADIUS = 110.0;
    static constexpr double THORN_SNARE_DAMAGE = 24.0;
    static constexpr double THORN_SNARE_SECONDS = 2.2;
    static constexpr double ARROW_RAIN_RANGE = 480.0;
    static constexpr double ARROW_RAIN_RADIUS = 170.0;
    static constexpr double ARROW_RAIN_DAMAGE = 12.0;
    static constexpr int64_t ARROW_RAIN_TICKS = 12;
    static constexpr double ARROW_RAIN_INTERVAL = 0.25;
    static constexpr double FORGE_SECONDS = 6.0;
    static constexpr double FORGE_RADIUS = 190.0;
    static constexpr double HAMMER_SMASH_DAMAGE = 46.0;
    static constexpr double HAMMER_SMASH_RADIUS = 78.0;
    static constexpr double HAMMER_SMASH_DELAY = 0.48;
    static constexpr double FORGEFIRE_SECONDS = 8.0;
    static constexpr double FORGEFIRE_RADIUS = 320.0;
    static constexpr int64_t FORGEFIRE_VOLLEYS = 6;
    static constexpr double PRAYER_HEAL = 48.0;
    static constexpr double PRAYER_RADIUS = 250.0;
    static constexpr double SANCTIFIED_RANGE = 420.0;
    static constexpr double SANCTIFIED_RADIUS = 140.0;
    static constexpr int64_t SANCTIFIED_TICKS = 10;
    static constexpr double SANCTIFIED_INTERVAL = 0.5;
    static constexpr double SANCTIFIED_DAMAGE = 9.0;
    static constexpr double SANCTIFIED_HEAL = 6.0;
    static constexpr double MIRACLE_RADIUS = 320.0;
    static constexpr double MIRACLE_DAMAGE = 60.0;

    // The berserker's, wild knight's and sword slinger's skills (pixels, seconds, damage and heal points).
    static constexpr double WAR_CRY_RADIUS = 250.0;
    static constexpr double WAR_CRY_DAUNT = 0.9;
    static constexpr double PACT_SECONDS = 6.0;
    static constexpr double WHIRL_DAMAGE = 16.0;
    static constexpr double WHIRL_RADIUS = 104.0;
    static constexpr int64_t WHIRL_SWEEPS = 3;
    static constexpr double WHIRL_INTERVAL = 0.28;
    static constexpr double WHIRL_THROW = 260.0;
    static constexpr double EARTH_SHATTER_DAMAGE = 40.0;
    static constexpr double EARTH_SHATTER_DELAY = 0.42;
    static constexpr double EARTH_SHATTER_LENGTH = 240.0;
    static constexpr double EARTH_SHATTER_WIDTH = 46.0;
    static constexpr double BLOOD_RUSH_COST = 0.15;
    static constexpr double BLOOD_RUSH_SECONDS = 6.0;
    static constexpr double LAST_STAND_SECONDS = 7.0;
    static constexpr double LAST_STAND_RADIUS = 260.0;
    static constexpr double CRIMSON_DAMAGE = 40.0;
    static constexpr double CRIMSON_HEAL = 30.0;
    static constexpr double CRIMSON_RADIUS = 130.0;
    static constexpr double CRIMSON_RECHARGE = 45.0;
    static constexpr double WOLF_HEIGHT = 74.0;
    static constexpr double WOLF_STRIDE = 150.0;
    static constexpr double HOLY_LIGHT_HEAL = 36.0;
    static constexpr double HOLY_LIGHT_DAMAGE = 18.0;
    static constexpr double HOLY_LIGHT_RADIUS = 220.0;
    static constexpr double HOLY_LIGHT_BURN_RADIUS = 160.0;
    static constexpr double DAWN_JUDGMENT_DAMAGE = 46.0;
    static constexpr double DAWN_JUDGMENT_DELAY = 0.45;
    static constexpr double DAWN_JUDGMENT_RADIUS = 82.0;
    static constexpr double DAWN_JUDGMENT_REACH = 70.0;
    static constexpr double DIVINE_CHARGE_SECONDS = 0.32;
    static constexpr double DIVINE_CHARGE_WIDTH = 70.0;
    static constexpr double DIVINE_CHARGE_DAMAGE = 44.0;
    static constexpr double DIVINE_CHARGE_THROW = 340.0;
    static constexpr double HEAVENLY_RANGE = 480.0;
    static constexpr int64_t HEAVENLY_TARGETS = 8;
    static constexpr double HEAVENLY_DAMAGE = 80.0;
    static constexpr double HEAVENLY_HEAL = 40.0;
    static constexpr double BOLD_SECONDS = 3.5;
    static constexpr double STEEL_WHIRL_SECONDS = 3.0;
    static constexpr double STEEL_WHIRL_INTERVAL = 0.42;
    static constexpr double STEEL_WHIRL_RADIUS = 104.0;
    static constexpr double STEEL_WHIRL_DAMAGE = 11.0;
    static constexpr double STEEL_WHIRL_LONE = 1.35;
    static constexpr double IRON_COURAGE_SECONDS = 4.0;
    static constexpr double VERDICT_CHANT = 0.5;
    static constexpr double VERDICT_RANGE = 560.0;
    static constexpr double VERDICT_SEARCH = 170.0;
    static constexpr double VERDICT_DAMAGE = 60.0;
    static constexpr double VERDICT_MISSING = 0.5;
    static constexpr double VERDICT_SPLASH_RADIUS = 80.0;
    static constexpr double VERDICT_SPLASH = 0.4;
    static constexpr double GRAND_VERDICT_CHANT = 0.8;
    static constexpr double GRAND_VERDICT_RANGE = 480.0;
    // The level bonus that the verdicts count twice.
    static constexpr double VERDICT_FLAT = 2.0;

    double crimson_recharge = 0.0;  // wait before Crimson Judgment may erupt again
    double turret_bearing = 0.0;    // wrapped into [-pi, pi)
    int64_t turret_charges = TURRET_CHARGES;
    double turret_recharge = 0.0;
    // The turrets this player placed, oldest first; one that has gone is dropped at the next placing.
    std::vector<ObjectRef<EngineerTurret>> _engineer_turrets;

    // A press of a slot's key, the right button or an ability bar's button.
    void activate_ability(int64_t slot);
    // Casts the slot's skill toward a world point; refusals do nothing and show nothing.
    void cast(int64_t slot, Vector2 point);
    // A guest's "cast" [slot, world point, turret bearing], taken on the host. Anything malformed is
    // dropped, as is a cast while locked or busy; answers whether it was taken.
    bool take_cast(const Array& args);
    // What the ability bar polls.
    bool skill_unlocked(int64_t slot) const;
    bool skill_ready(int64_t slot) const;
    double skill_cooldown(int64_t slot) const;
    double skill_duration(int64_t slot) const;
    bool skill_armed(int64_t slot) const;
    // The skill armed and waiting for its click, empty when none is.
    const StringName& armed_skill() const { return _armed; }
    // The calling whose skills apply: the role itself, in wolf form too.
    StringName skill_role() const;
    // The first slot, in slot order, that holds the skill; -1 when none does.
    int64_t _slot_of(const StringName& skill) const;

    // Growth with level, taken at the moment an effect is worked out.
    double skill_scale() const;
    int64_t skill_base(double base, double flat = 1.0) const;
    int64_t skill_damage(double base, double flat = 1.0) const;
    int64_t skill_heal(double base) const;
    double effect_reach(double base) const;
    double effect_seconds(double base) const;

    // The skill tick, once per simulation step of a living player, and the aim arrow right after it.
    void _tick_skills(double delta);
    void _update_aim_arrow();
    // The living creatures within a radius of a point, and the living players within a radius of this
    // one (this one included), in group order.
    std::vector<NightmareSpider*> _spiders_within(Vector2 point, double radius) const;
    std::vector<Player*> _allies_within(double radius) const;
    // Sends a projectile off from the player along a unit direction, credited to the player, with the base
    // damage scaled by the damage multiplier.
    void _throw(Projectile* projectile, Vector2 direction, int64_t base_damage);
    // The action at once, then count - 1 more times an interval apart while the player lives in the world.
    void _repeat(int64_t count, double interval, std::function<void()> action);
    // A skill's delayed step: counted in physics ticks and held through a pause; the step tests its own
    // conditions when it fires. Hammer Smash's blow instead counts frame time and lands in a pause too.
    void _after(double seconds, std::function<void()> step);
    void _after_through_pause(double seconds, std::function<void()> step);
    // The direwolf shift, on the peer that runs the cast.
    void _shift_shape(bool to_wolf);
    // The berserker's eruption, once a hit has left her at a third of her health or less.
    void _crimson_judgment();

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;
    void _unhandled_input(const InputEventRef& event) override;

private:
    friend class PlayerTestAccess;
    friend class PlayerSkillCasts;
    friend class PlayerInputTestAccess;

    Array _get_net_teleport() const;
    void _set_net_teleport(Array pair);

    // A countdown after one step: never below 0, and a remainder left only by rounding is spent, so a
    // 0.2 s dash lasts its 12 ticks at 60 a second rather than a 13th.
    static double _count_down(double remaining, double delta);

    // The tick.
    void _simulate(double delta);
    void _simulate_dead(double delta);
    void _tick_web(double delta, bool& rooted, bool& slowed);
    void _move(const MoveState& state, Vector2 desired, double rate, double delta);
    void _move_gliding();
    void _dash(bool slowed, double delta);

    // The co-op prediction (player_prediction.cpp).
    void _follow_reports(const MoveState& state, double delta);
    void _apply_correction();
    void _report();
    Array _input_frame() const;
    bool _frame_locked() const;
    void _present_replica(double delta);

    // Input. `world_point` is where a mouse button event lies in the world, when it is one.
    Vector2 _movement_input() const;
    bool _handle_input(const InputEvent& event, const Vector2* world_point);
    void _forward_click(const InputEvent& event, const Vector2* world_point);
    void _request_swing(Vector2 point);
    Vector2 _facing_direction() const;
    Vector2 _stick_aim_direction() const;
    Vector2 _stick_aim_point() const;
    Vector2 _aim_point() const;
    bool _swing_held() const;

    // Swing and strikes.
    // A group member that can still take a blow, as a body in the world; nothing once it is on its way out.
    static Node2D* _live_target(Node* member);
    void _request_swings(double delta);
    bool _line_clear(const Node2D* target);
    Vector2 _melee_assist(Vector2 direction);
    Vector2 _bow_assist(Vector2 direction, Vector2 offset);
    void _strike(Vector2 direction);
    StringName _predict(Node* target) const;
    void _repair_structures(Vector2 direction, std::vector<StringName>& outcomes);
    void _feel(const std::vector<StringName>& outcomes, Vector2 direction);
    void _smite(Vector2 direction);

    // Items and interaction.
    bool _consume(const StringName& item);
    // The cue and the words of a potion drunk.
    void _announce_draught(const char* text, Color color);
    // Answers true when a haste's drain ended the step by felling the player.
    bool _tick_potions(double delta);
    void _update_focus();

    // Presentation.
    void _build_presentation();
    void _present_figure(bool attacking, double delta);
    void _body_pose(bool attacking);
    void _sync_presentation();
    // The figure of the shape the player now has: the direwolf's or the knight's.
    void _present_form();
    void _sync_whirl();
    void _sync_aura();
    bool _aura_active() const;
    Color _aura_color() const;

    bool _busy = false;
    bool _controls_locked = false;
    bool _wolf_form = false;

    Tuning _tuning;
    Motion _motion;
    TimedStates _timed;
    NetState _net;

    // Dash and roll: a dash runs along `_aim_direction`; no operation starts a roll, but the hit test and
    // the prediction name it, so it stays at rest.
    double _dash_time = 0.0;
    double _dash_speed = DASH_SPEED;
    double _roll_time = 0.0;
    Vector2 _roll_direction{1.0f, 0.0f};
    bool _evading_this_tick = false;
    Vector2 _aim_direction{1.0f, 0.0f};

    // Swing requests and aiming.
    bool _buffered = false;
    double _buffer_remaining = 0.0;
    Vector2 _buffered_point;
    bool _aim_with_mouse = true;
    Vector2 _stick_aim;
    bool _swing_release_required = false;
    bool _bold_swing = false;
    // One ray record reused by every clear-line test.
    PhysicsRayQueryParameters2D _line;

    // Skills.
    double _cooldown_left(int64_t slot) const;
    // A guest's own player tells the host of the cast it runs.
    void _send_cast(int64_t slot, Vector2 point);
    // The unit vector toward a point, or along the figure's facing for the player's own position.
    Vector2 _toward(Vector2 point) const;
    StringName _armed;
    double _whirl_wait = 0.0;
    std::map<int64_t, double> _cooldowns;

    // Health.
    void _regenerate(double delta);
    void _leave_grave_cross();
    void _stop_hurt_flash();
    double _hurt_grace = 0.0;
    std::shared_ptr<Tween> _hurt_flash;
    // The fall or the rising glow of the figure, whichever ran last.
    std::shared_ptr<Tween> _body_tween;
    double _since_hurt = 1.0e300;
    double _regen = 0.0;
    double _mended = 0.0;  // healing owed by a mending potion, not yet given
    double _base_speed = -1.0;

    // Co-op prediction.
    struct Report {
        int64_t sequence = 0;
        Vector2 position;
    };
    int64_t _seq = 0;
    std::map<int64_t, Vector2> _history;
    Vector2 _correction;
    std::deque<Report> _reports;
    double _report_budget = REPORT_RESERVE;
    // The teleport counter the guest's own avatar last jumped for.
    int64_t _teleport_applied = 0;
    int64_t _selected_at = -100000;

    // The presentation: the scene's figure and lantern, the children made at start-up, and the figure's own
    // height and stride, restored when the wolf form ends.
    struct Presentation {
        PlayerAnimation* animation = nullptr;
        Lantern* lantern = nullptr;
        Polygon2D* aim_arrow = nullptr;
        Sprite2D* aura = nullptr;
        Sprite2D* shadow = nullptr;
        Node2D* whirl_fx = nullptr;
        double knight_height = 0.0;
        double knight_stride = 0.0;
    };
    Presentation _view;
    // One contact record reused by every trial move of the wall glide: nothing is allocated per tick.
    KinematicCollision2D _probe;
};
