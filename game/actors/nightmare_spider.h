#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/physics/character_body2d.h"

class Area2D;
class NightmareWave;
class Player;
class Sprite2D;
class Texture2D;

// The creature of the Nightmare: a spider of one breed and one variant that hunts the players. Its creator
// sets the identity fields and its position, then adds it under the world's Entities; the creature forms
// its numbers and builds its body and art as it enters the tree, so the fields must be set first.
class NightmareSpider : public CharacterBody2D {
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

    // The colour folder of the sprite sheets, by breed and variant.
    static const std::array<std::array<const char*, VARIANT_COUNT>, BREED_COUNT> ART;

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
    static constexpr double SHEET_BODY = 150.0;
    static constexpr Vector2 SHEET_EYES{30.0f, -37.0f};
    static constexpr const char* SHADOW_TEXTURE = "assets/sprites/environment/shadow.svg";

    // Creatures stand on their own layer and meet only the world and structures.
    static constexpr uint32_t BODY_LAYER = 4;
    static constexpr uint32_t WORLD_LAYER = 1;
    // Structures' layer; the structures themselves declare it when they join the game.
    static constexpr uint32_t STRUCTURES_LAYER = 8;
    // The layer of the hurtbox that shots hit.
    static constexpr uint32_t RANGED_LAYER = 32;
    static constexpr const char* HURTBOX_NAME = "RangedHurtbox";
    // A guest's copy keeps its per-frame and per-tick presentation running.
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr bool NET_LOCAL_PHYSICS = true;

    // Health, bite and experience of a creature created while the totem curse holds, or cursed later.
    static constexpr double CURSE_HEALTH = 1.3;
    static constexpr double CURSE_BITE = 1.25;
    // Every speed is raised by this after variant and pace.
    static constexpr double SPEED_FACTOR = 1.15;
    // The sprite and effects scale with width relative to this.
    static constexpr double SIZE_BASE = 84.0;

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

    // The number record after variant, strength and curse.
    const BreedStats& stats() const { return _stats; }
    int bite() const { return _stats.bite; }
    double size_factor() const { return _size; }
    bool is_cursed() const { return _cursed; }
    Vector2 home() const { return _home; }

    // Identity and origin.
    bool hunter = false;            // replicated; true while it hunts players
    bool roaming = false;           // a wild creature that wanders about its home
    int strength_level = 0;         // the Nightmare level for strength when it has no wave
    NightmareWave* wave = nullptr;  // the owning wave, or none; the wave outlives its creatures
    // Gap: `fire`, the campfire it gathers at when it stops hunting, arrives with Campfire.
    Vector2 spread;     // added to every route point, so pack members walk side by side
    double pace = 1.0;  // a speed multiplier given by the creator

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
    Vector2 _heading{0.0f, 1.0f};
    Vector2 _strike_direction{0.0f, 1.0f};
    double _stagger = 0.0;
    double _snared = 0.0;
    double _bite_hold = 0.0;
    bool _bitten = false;

    // Presentation state, driven by the creature's tick and combat.
    double _flash = 0.0;
    double _squash = 0.0;
    double _phase = 0.0;
    double _wobble = 0.0;
    bool _presenting = true;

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

    static void _bind(ClassInfo& info);

protected:
    void _ready() override;

private:
    void _form_numbers();
    bool _curse_holds() const;
    void _build_body();
    void _build_art();

    int _breed = WEAVER;
    int _variant = NORMAL;
    BreedStats _stats;
    double _size = 1.0;
    bool _cursed = false;
    Vector2 _home;

    Area2D* _hurtbox = nullptr;
    Sprite2D* _shadow = nullptr;
    Sprite2D* _sprite = nullptr;
    Sprite2D* _glow = nullptr;
    std::array<std::shared_ptr<Texture2D>, SHEET_COUNT> _sheets;
};
