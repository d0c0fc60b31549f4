#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/physics/static_body2d.h"
#include "game/actors/fire_ward.h"
#include "game/actors/interactable.h"

class CampfireFlames;
class CPUParticles2D;
class FlickeringLight;
class Player;
class Sprite2D;
class WardRing;

// The one fire of the camp, `Entities/Campfire` at the camp centre. It keeps the fuel left, grows by the
// wood ever fed and can go out; while it burns, the Entity cannot cross its ward. Only the weather takes
// its fuel, only a player's wood gives it back, and both rules run on the host or in solo play. Every
// peer shows the fire from its five fields alone (the light, embers, flames, ring, sparks and tossed
// wood), so a co-op client that only receives the fields shows the same fire.
//
// Players feed it through the interaction protocol (it joins "interactables").
//
// Scene children it drives: "FireLight" (FlickeringLight), "Embers" (CPUParticles2D), "Sprite" (the
// fire's picture) and "Flames" (CampfireFlames); any of them may be missing. It makes "WardRing" and the
// two spark bursts itself when it starts.
class Campfire : public StaticBody2D, public Interactable, public FireWard {
    QCLASS(Campfire, StaticBody2D)
public:
    static constexpr const char* SCENE = "scenes/props/Campfire";

    // Total wood fed at which levels 1 to 5 are reached.
    static constexpr std::array<int64_t, 5> LEVELS{0, 25, 50, 75, 100};
    static constexpr int64_t MAX_LEVEL = static_cast<int64_t>(LEVELS.size());
    static constexpr int64_t FEED_STEP = 5;  // most wood taken per interaction
    static constexpr double LIFE_PER_WOOD = 3.0;
    static constexpr double LIFE_PER_LEVEL = 25.0;    // fuel capacity added per level gained
    static constexpr double GROWTH_PER_LEVEL = 0.15;  // light reach added per level above 1
    static constexpr double WARD_PER_LEVEL = 50.0;
    static constexpr double DIMMEST = 0.3;  // the light's strength just above empty
    // The ward ring's opacity: its base and the part that pulses.
    static constexpr Vector2 WARD_ALPHA{0.16f, 0.1f};
    // The per-frame presentation runs on co-op clients too.
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr double FEED_KICK = 1.0;
    static constexpr double LEVEL_KICK = 2.4;
    static constexpr double GUTTER_KICK = -0.7;
    static constexpr double KICK_SETTLE = 1.7;  // flare units that settle back per second
    static constexpr int64_t MAX_TOSSED = 5;
    static constexpr double TOSS_SECONDS = 0.28;
    static constexpr double TOSS_GAP = 0.05;
    static constexpr double TOSS_REACH = 220.0;
    static constexpr const char* WOOD_ICON = "assets/items/materials/wood.png";
    // How long the light flickers harder after a drain or a gust, and by how much.
    static constexpr double UNSETTLED_SECONDS = 0.25;
    static constexpr double UNSETTLED_FLICKER = 2.6;
    static const Color FOCUS_TINT;

    Campfire();

    // A fresh fire scene: the body with its collision circle, the picture, the light, the embers and the
    // flames. Registered under SCENE.
    static Node* make_scene();

    // Saved by the checkpoint and carried by co-op replication, under these names.
    double max_life = 100.0;  // 100 + 25 per level gained
    double life = 100.0;      // 0..max_life
    bool out = false;         // no ward, no light, no flames
    int64_t level = 1;        // 1..MAX_LEVEL
    int64_t fed = 0;          // total wood ever fed

    // On every change of life: life, maximum.
    Signal<double, double> life_changed;
    // A drain emptied the fire (host), or the replicated fire went out (client).
    Signal<> extinguished;
    // An out fire was fed (host), or the replicated fire burns again (client).
    Signal<> relit;
    // After every feeding: fed, level.
    Signal<int64_t, int64_t> fed_changed;
    // Once per level gained: the new level.
    Signal<int64_t> level_changed;

    // The rules, host and solo play only.
    void feed(int64_t amount);
    // Takes fuel; answers whether the fire still burns. Only the weather calls it.
    bool drain(double amount);

    // The gust's shrink and dust, on every peer that shows the gust.
    void gutter();

    // 0 when out, else WARD_BASE + WARD_PER_LEVEL per level above 1.
    double ward_radius() const override;
    bool is_out() const override { return out; }
    Vector2 ward_centre() const override { return get_global_position(); }
    // Wood still to feed for the next level; 0 at the top level.
    int64_t wood_to_next_level() const;
    // The fire is flaring up or shrinking back from a gust.
    bool flaring() const;
    double get_kick() const { return _kick; }

    // The interaction protocol's callee side.
    bool can_interact() const override;
    String interact_text() const override;
    void set_focused(bool focused) override;
    void interact(Player* feeder) override;

    Sprite2D* get_sprite() const { return _sprite; }
    FlickeringLight* get_light() const { return _light; }
    CPUParticles2D* get_embers() const { return _embers; }
    WardRing* get_ward_ring() const { return _ring; }
    CPUParticles2D* get_small_sparks() const { return _small_sparks; }
    CPUParticles2D* get_level_sparks() const { return _level_sparks; }

    void _ready() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    // A flare waiting for the tossed wood to land.
    struct PendingFlare {
        double remaining = 0.0;
        bool level_gained = false;
    };

    // The player the prompt and `can_interact` speak for: the guest the host is acting for, else the
    // local player.
    Player* _answering_player() const;

    // Presentation (campfire_presentation.cpp).
    void _find_scene_children();
    void _make_ring_and_sparks();
    void _present_changes();
    void _present_feeding(int64_t wood, bool level_gained);
    void _feeding_flare();
    void _level_flare();
    void _apply_looks();

    Sprite2D* _sprite = nullptr;
    FlickeringLight* _light = nullptr;
    CPUParticles2D* _embers = nullptr;
    WardRing* _ring = nullptr;
    CPUParticles2D* _small_sparks = nullptr;
    CPUParticles2D* _level_sparks = nullptr;

    double _since_drain = std::numeric_limits<double>::infinity();
    double _kick = 0.0;
    int64_t _seen_fed = -1;  // not yet seen
    int64_t _seen_level = 1;
    bool _seen_out = false;
    std::vector<PendingFlare> _pending_flares;

    // What the scene set, read when the fire starts.
    double _scene_energy = 1.0;
    double _scene_reach = 1.0;
    double _scene_flicker = 0.1;
    Vector2 _scene_sprite_scale{1.0f, 1.0f};
};
