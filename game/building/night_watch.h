#pragma once

#include "game/building/structure.h"

class SceneTree;
class Sprite2D;

// The camp's watch post and bell, one per camp. While one stands the party is shown the nights that
// remain and the time until dawn, and its bell tolls as each new night begins. A boon raises one free at
// the start of a run. The bell swings on every peer, following the night clock each reads; its sound is
// made where the rules run and mirrored to the others.
class NightWatch : public Structure {
    QCLASS(NightWatch, Structure)
public:
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr const char* ART = "assets/items/materials/stone.png";
    static constexpr const char* BELL = "assets/items/structures/night_watch.png";
    static constexpr float WIDTH = 34.0f;
    static constexpr float ART_SPAN = 112.0f;
    static constexpr Vector2 ART_FOOT{64.0f, 116.0f};
    // The bell picture's size, its drawn width and where its top centre hangs above the watch.
    static constexpr float BELL_SPAN = 128.0f;
    static constexpr float BELL_WIDTH = 28.0f;
    static constexpr float BELL_HANG = 48.0f;
    static constexpr float SHADOW_WIDTH = 47.6f;
    static constexpr float SHADOW_ALPHA = 0.55f;
    static constexpr double FOOTPRINT_RADIUS = 14.0;
    static constexpr double SWING = 0.45;
    static constexpr double RING_SECONDS = 2.6;
    // How fast the bell swings to and fro, in radians of its swing per second.
    static constexpr double SWING_RATE = 9.0;
    // Where a raised watch stands, from the campfire.
    static constexpr Vector2 CAMP_SPOT{-120.0f, -80.0f};
    static constexpr int64_t MAX_HEALTH = 60;

    NightWatch();

    // Stands the camp's watch under `entities`, facing 0, beside its child "Campfire" (by the origin
    // without one), for nothing and credited to nobody, unless one already stands. The new watch, or none.
    static NightWatch* raise(Node* entities);
    // Whether a night watch stands in the tree: one in its group that is not on its way out.
    static bool standing(const SceneTree* tree);

    // Swings the bell once; where the rules run, its sound too.
    void toll();

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -90.0; }
    // The base's hammer and dust, then the bell.
    void play_built() override;

    double get_ring_left() const { return _ring_left; }
    int64_t get_night_seen() const { return _night_seen; }
    Sprite2D* get_post() const { return _post; }
    Sprite2D* get_bell() const { return _bell; }
    // The bell's angle for the ring time left.
    static double swing_angle(double ring_left);

    void _process(double delta) override;

protected:
    void _build_art() override;
    void _build_body() override;
    void _scatter(Vector2 direction) override;

private:
    Sprite2D* _post = nullptr;
    Sprite2D* _bell = nullptr;
    // The clock's night at the last look; -1 before the first, which only records it.
    int64_t _night_seen = -1;
    double _ring_left = 0.0;
};
