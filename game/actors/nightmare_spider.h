#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/physics/character_body2d.h"
#include "engine/physics/physics_ray_query_parameters2d.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "game/actors/strike_target.h"
#include "game/building/structure.h"

class Area2D;
class CreatureWave;
class Node2D;
class Player;
class ProgressBar;
class Sprite2D;
class Texture2D;
class Tween;

// The creature of the Nightmare: a spider of one breed and one variant that hunts the players. Its creator
// sets the identity fields and its position, then adds it under the world's Entities; the creature forms
// its numbers and builds its body and art as it enters the tree, so the fields must be set first.
//
// One class over four files: nightmare_spider.cpp (numbers, curse, body and art),
// nightmare_spider_hunting.cpp (the tick: whom it hunts, when it gives up, how it walks its routes, gets
// free when stuck and wanders about its home), nightmare_spider_combat.cpp (strikes, bites and shots,
// blows, crowd control and death) and nightmare_spider_presentation.cpp (flash, squash, frames, strike
// pose, glow, bars, the collapse, and a guest's copy).
class NightmareSpider : public CharacterBody2D, public StrikeTarget {
    QCLASS(NightmareSpider, CharacterBody2D)
public:
    // The integers travel to guests and into the checkpoint.
    enum Breed : int { WEAVER = 0, STALKER = 1, SPITTER = 2, WEB_SPITTER = 3 };
    enum Variant : int { NORMAL = 0, HARD = 1, INSANE = 2 };
    static constexpr int BREED_COUNT = 4;
    static constexpr int VARIANT_COUNT = 3;

    // One breed's numbers; a creature keeps its own copy with variant, strength and curse applied.
    struct BreedStats {
        int health = 0;
        double speed = 0.0;  // px/s before every multiplier
        double reach = 0.0;  // distance to a player at which it bites or shoots
        double lunge = 0.0;  // how far the art thrusts at the bite
        int bite = 0;        // damage of a bite or a glob
        int experience = 0;
        double radius = 0.0;  // the body's collision circle
        double width = 0.0;   // on-screen body width: scales sprite, shadow, glow, hurtbox and bar
        double lift = 0.0;    // height above the feet about which the sprite squashes (negative is up)
        double bar = 0.0;     // height of the health bar above the feet (negative is up)
        Color glare;          // the eye glow
        Vector2 eyes;         // eyes point from the feet, in sheet pixels
    };
    static const std::array<BreedStats, BREED_COUNT> BREEDS;

    struct VariantScale {
        double size = 1.0;  // width, lift, bar, radius, lunge and reach
        double health = 1.0;
        double bite = 1.0;
        double experience = 1.0;
        double speed = 1.0;
    };
    static const std::array<VariantScale, VARIANT_COUNT> VARIANTS;

    // The five action sheets of a colour, in the order the SHEET_ constants index them.
    static constexpr int SHEET_WALK = 0;
    static constexpr int SHEET_IDLE = 1;
    static constexpr int SHEET_ATTACK = 2;
    static constexpr int SHEET_HIT = 3;
    static constexpr int SHEET_DIE = 4;
    static constexpr int SHEET_COUNT = 5;
    struct Sheet {
        const char* file;  // the action's name, which is the image's name
        int frames;
    };
    static const std::array<Sheet, SHEET_COUNT> SHEETS;
    static constexpr const char* SHEET_FOLDER = "assets/spiders/";
    static constexpr const char* SHEET_EXTENSION = ".png";
    static constexpr int SHEET_CELL = 256;
    static constexpr int SHEET_COLUMNS = 3;
    static constexpr Vector2 SHEET_FEET{135.0f, 172.0f};
    static constexpr const char* SHADOW_TEXTURE = "assets/sprites/environment/shadow.svg";

    // Creatures stand on their own layer and meet only the world and structures.
    static constexpr uint32_t BODY_LAYER = 4;
    static constexpr uint32_t WORLD_LAYER = 1;
    static constexpr uint32_t STRUCTURES_LAYER = Structure::LAYER_STRUCTURES;
    // The layer of the hurtbox that shots hit.
    static constexpr uint32_t RANGED_LAYER = 32;
    static constexpr const char* HURTBOX_NAME = "RangedHurtbox";
    // A guest's copy keeps its per-frame and per-tick presentation running.
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr bool NET_LOCAL_PHYSICS = true;

    // Wandering of a wild creature about its home, and its rests between.
    static constexpr double ROAM_RADIUS = 220.0;
    static constexpr double ROAM_ARRIVED = 10.0;
    static constexpr double ROAM_WAIT_MIN = 2.0;
    static constexpr double ROAM_WAIT_MAX = 5.0;

    // The progress check: within HEADWAY_SECONDS the creature must cover HEADWAY_SHARE of what its
    // pace allows, not counting the last HEADWAY_IGNORE px before its target.
    static constexpr double SIDESTEP_SECONDS = 0.45;
    // px/s lost per second by a living creature's knockback.
    static constexpr double KNOCKBACK_FADE = 1100.0;

    // The wait after a strike, drawn uniformly: melee breeds, then spitters.
    static constexpr double COOLDOWN_MIN = 0.5;
    static constexpr double COOLDOWN_MAX = 0.9;
    // An interrupting blow staggers; for the guard's time after it, only a lethal blow interrupts again.
    static constexpr double STAGGER_SECONDS = 0.32;
    static constexpr double STAGGER_GUARD = 1.25;

    // Presentation: how fast the flash and the squash fade, the collapse's parts.
    static constexpr Color COLLAPSE_TINT{0.6f, 0.55f, 0.65f};

    NightmareSpider();

    // The path of an action's sheet for a colour folder.
    static String sheet_path(const String& colour, int sheet);
    // The colour folder of a breed and variant; a number outside the tables gives the default creature's.
    static const char* art_of(int breed, int variant);

    // Identity, set by the creator before the creature enters the tree. Replicated; a number that names
    // no breed or variant is refused and the creature keeps what it had. The setters take the message's
    // whole width, so a huge number cannot wrap into a valid one.
    int breed() const { return _breed; }
    void set_breed(int64_t breed);
    int variant() const { return _variant; }
    void set_variant(int64_t variant);
    int64_t get_breed() const { return _breed; }
    int64_t get_variant() const { return _variant; }

    // The colour folder of this creature's sheets.
    String art() const;
    bool is_spitter() const { return _breed == SPITTER || _breed == WEB_SPITTER; }
    // The totem curse: tougher and harder-biting, once; a dead creature is left alone.
    void apply_curse();

    // Combat, only where the world is simulated. A blow answers "flesh", "kill", or "" when the creature
    // was already dead and the blow changed nothing.
    StringName receive_strike(int64_t damage, Player* source, Vector2 direction) override;
    StringName receive_hazard(int64_t damage, Vector2 direction, Player* credit);
    // Holds the creature on a point and ends its strike.
    void snare(Vector2 at, double seconds);
    // Scales its walking pace; of overlapping slows the strongest factor holds for the longest time.
    void slow(double seconds, double factor);
    // Pushes it (px/s); during a hitstop the push waits for the freeze to end.
    void throw_back(Vector2 impulse);
    // Staggers it and delays its next strike; a strike still in its wind-up ends.
    void daunt(double seconds);
    bool is_striking() const { return strike_time >= 0.0; }
    // The player credited with the kill, while that player exists.
    Player* killer() const;

    // Presentation, on every peer. Called on a guest after each replicated state update, with the
    // health and dead flag from before it.
    void present_replicated(int64_t previous_health, bool was_dead);
    // The nodes whose poses and tint every peer animates itself.
    std::vector<Node*> net_local_visuals();
    // A guest's tick: the replicated clocks run on between the host's updates, and the copy animates.
    void _present_replica(double delta);
    // Sheet and frame, facing, the walk phase; at the end of every tick.
    void _animate(bool moved, double delta);
    // The health bars after a blow or a replicated loss.
    void _show_damage();
    // The collapse: the death frames, the dimming, the fade, then the creature is freed.
    void _present_death();
    // The sheet shown now.
    int shown_sheet() const { return _shown_sheet; }
    // The frame of that sheet chosen now (the sprite may hold fewer when a sheet's picture is missing).
    int shown_frame() const { return _shown_frame; }
    bool is_mirrored() const { return _mirrored; }
    Sprite2D* flash_overlay() const { return _overlay; }
    Node2D* bars() const { return _bars; }
    ProgressBar* health_bar() const { return _health_bar; }
    ProgressBar* chip_bar() const { return _chip_bar; }
    // The sprite's drawing offset at rest, for the current mirroring.
    Vector2 resting_offset() const;
    double stagger_guard() const { return _stagger_guard; }

    // The number record after variant, strength and curse.
    const BreedStats& stats() const { return _stats; }
    int bite() const { return _stats.bite; }
    double size_factor() const { return _size; }
    bool is_cursed() const { return _cursed; }
    // Where it was placed (its destination when it entered the tree), where guards and wild creatures
    // return.
    Vector2 home() const { return _home_destination; }

    // Identity and origin.
    bool hunter = false;            // replicated; true while it hunts players
    bool roaming = false;           // a wild creature that wanders about its home
    int strength_level = 0;         // the Nightmare level for strength when it has no wave
    CreatureWave* wave = nullptr;   // the owning wave, or none; the wave outlives its creatures
    ObjectRef<Node2D> fire;         // the fire (a FireWard) it gathers at when it stops hunting, or none
    Vector2 spread;                 // added to every route point, so pack members walk side by side
    double pace = 1.0;              // a speed multiplier given by the creator

    // Route.
    std::vector<Vector2> route;
    int waypoint = 0;
    Vector2 destination;  // saved

    // Numbers formed on entering the tree; the replication overwrites the first four on a guest.
    int max_health = 0;  // replicated
    int health = 0;      // replicated, saved
    int experience = 0;  // replicated
    double speed = 0.0;  // replicated
    double reach = 0.0;

    // State.
    bool dead = false;          // replicated
    double strike_time = -1.0;  // replicated; below 0 when not striking

    // Emitted once, at the lethal hit, with the credited player or none.
    Signal<NightmareSpider*, Player*> died;
    // Asks the owning wave for a fresh route.
    Signal<NightmareSpider*> rerouted;

    // The art, built on entering the tree.
    Sprite2D* sprite() const { return _sprite; }
    Sprite2D* shadow() const { return _shadow; }
    Sprite2D* eye_glow() const { return _glow; }
    Area2D* hurtbox() const { return _hurtbox; }
    const std::shared_ptr<Texture2D>& sheet(int index) const { return _sheets[index]; }
    // Rows of a sheet: as many as the image's height holds, a part row counting as one.
    static int sheet_rows(const Texture2D* texture);

    // Replicated fields that enter frame maths: anything not finite is refused.
    double get_speed() const { return speed; }
    void set_speed(double value);
    double get_strike_time() const { return strike_time; }
    void set_strike_time(double value);
    Vector2 get_heading() const { return _heading; }
    void set_heading(Vector2 value);
    Vector2 get_strike_direction() const { return _strike_direction; }
    void set_strike_direction(Vector2 value);
    double get_stagger() const { return _stagger; }
    void set_stagger(double value);
    double get_snared() const { return _snared; }
    void set_snared(double value);
    double get_bite_hold() const { return _bite_hold; }
    void set_bite_hold(double value);
    int64_t get_max_health() const { return max_health; }
    void set_max_health(int64_t value);
    int64_t get_health() const { return health; }
    void set_health(int64_t value);
    int64_t get_experience() const { return experience; }
    void set_experience(int64_t value);

    // The movement's own state, for reading.
    int stalls() const { return _stalls; }
    double sidestep_remaining() const { return _sidestep; }
    Vector2 sidestep_direction() const { return _sidestep_direction; }
    bool walled_off() const { return _walled_off; }

    // Whether the ray to a point meets nothing of the world or of a structure.
    bool _sees(Vector2 point);
    // Whether the creature's circle, a pixel slimmer, can sweep to a point without meeting anything.
    bool _body_clear(Vector2 point);

    static void _bind(ClassInfo& info);

protected:
    void _ready() override;
    void _physics_process(double delta) override;
    void _process(double delta) override;

private:
    friend class NightmareSpiderTestAccess;

    void _form_numbers();
    bool _curse_holds() const;
    void _build_body();
    void _build_art();
    void _build_queries();

    bool _is_wild() const { return roaming && !wave; }
    Player* _nearest_prey() const;
    void _update_aggro();
    void _give_up();
    bool _track_prey(double delta);
    bool _march(double delta);
    void _look_ahead();
    void _watch_headway(double stride, double pace, Vector2 heading, double delta);
    void _roam(bool moving, double delta);
    void _wander_to(Vector2 point);

    // A countdown after one step, never below 0; a remainder left only by the rounding of a tick's sum
    // is spent, so that a timer lasts its ticks.
    static double _count_down(double remaining, double delta);

    Player* _prey_in_reach();
    void _try_strike();
    void _advance_strike(double delta);
    void _land_bite();
    StringName _wound(int64_t damage, Vector2 direction, Player* killer);
    void _leave_the_living();
    void _begin_death();
    void _slide_dead(double delta);

    void _build_bars();
    void _fade_flash(double delta);
    void _tremble();
    void _sync_overlay();
    void _pose();
    void _set_sheet(int sheet);

    // The state behind `dead` and `strike_time`: the bound fields replicate by name through the getters
    // and setters above; the creature's movement, combat and presentation write the rest.
    Vector2 _heading{0.0f, 1.0f};
    Vector2 _strike_direction{0.0f, 1.0f};
    double _stagger = 0.0;
    double _snared = 0.0;
    double _bite_hold = 0.0;
    bool _bitten = false;
    // Combat's timers and pushes, which movement reads (seconds left, px/s).
    Vector2 _knockback;
    Vector2 _pending_knockback;  // becomes the knockback when a hitstop ends
    double _freeze = 0.0;        // hitstop
    Vector2 _snare_point;
    double _slowed = 0.0;
    double _slow_factor = 1.0;
    double _cooldown = 0.0;

    // Presentation state, driven by the creature's tick and combat.
    double _flash = 0.0;
    double _squash = 0.0;
    double _phase = 0.0;
    double _wobble = 0.0;
    bool _presenting = true;

    int _breed = WEAVER;
    int _variant = NORMAL;
    BreedStats _stats;
    double _size = 1.0;
    bool _cursed = false;
    Vector2 _home_destination;

    // Movement.
    double _replan = 0.0;  // seconds to the next allowed route request
    double _reroute_wait = 0.0;
    double _look = 0.0;
    bool _walled_off = false;
    std::optional<Vector2> _headway_from;
    double _headway_time = 0.0;
    int _stalls = 0;
    double _sidestep = 0.0;
    Vector2 _sidestep_direction;
    double _roam_wait = 0.0;
    // Made once and moved for every test.
    PhysicsRayQueryParameters2D _sight;
    PhysicsShapeQueryParameters2D _passage;

    Area2D* _hurtbox = nullptr;
    Sprite2D* _shadow = nullptr;
    Sprite2D* _sprite = nullptr;
    Sprite2D* _glow = nullptr;
    std::array<std::shared_ptr<Texture2D>, SHEET_COUNT> _sheets;

    // Combat.
    ObjectRef<Player> _strike_target;
    ObjectRef<Player> _killer;
    double _stagger_guard = 0.0;

    // Presentation.
    Sprite2D* _overlay = nullptr;
    Node2D* _bars = nullptr;
    ProgressBar* _health_bar = nullptr;
    ProgressBar* _chip_bar = nullptr;
    std::shared_ptr<Tween> _drain;
    std::shared_ptr<Tween> _bar_pop;
    Vector2 _sprite_scale;
    Vector2 _shadow_scale;
    int _shown_sheet = SHEET_IDLE;
    int _shown_frame = 0;
    bool _mirrored = false;
    std::optional<Vector2> _last_position;
};
