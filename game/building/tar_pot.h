#pragma once

#include <unordered_map>
#include <vector>

#include "game/building/structure.h"

// A pool of tar poured on the ground. Every living creature wading in it walks at 0.4 of its pace until
// 1.2 s after it steps out, and the pool thins with use: each creature spends a use as it steps in and
// one more for each full second it stays, on its own clock, until thirty uses are spent. The wading is the
// host's (or the solo game's); a co-op client's copy keeps no trigger and only draws its pool.
// `uses_left` reaches a client's copy by replication and a restored pot from the checkpoint ("uses"); the
// pool is drawn from it, so both show how much is left.
class TarPot : public Structure {
    QCLASS(TarPot, Structure)
public:
    static constexpr bool NET_LOCAL_PROCESS = true;
    // Half length and half width of the pool: a horizontal stadium 64 by 28 px.
    static constexpr Vector2 POOL{32.0f, 14.0f};
    static constexpr double SLOW_FACTOR = 0.4;
    static constexpr double SLOW_SECONDS = 1.2;
    static constexpr double MIRE_INTERVAL = 1.0;
    static constexpr int64_t USES = 30;
    static constexpr Color POOL_OUTER{0.06f, 0.04f, 0.05f, 0.92f};
    static constexpr Color POOL_INNER{0.13f, 0.09f, 0.08f, 0.95f};
    static constexpr Color POOL_HIGHLIGHT{0.3f, 0.24f, 0.2f, 0.9f};
    static constexpr Color LABEL_COLOR{0.9f, 0.85f, 0.68f};
    static constexpr Color MOTE_COLOR{0.12f, 0.09f, 0.08f};
    // The outer pool's radii at full size; the inner one is this much smaller.
    static constexpr Vector2 OUTER_RADII{22.4f, 9.8f};
    static constexpr float INNER_SHARE = 0.78f;
    static constexpr int POOL_POINTS = 18;
    // The pool never shrinks below this share of its full size.
    static constexpr double SPENT_SHARE = 0.55;
    static constexpr double HOVER_REACH = 32.0;
    static constexpr int64_t MAX_HEALTH = 40;
    static constexpr double FOOTPRINT_RADIUS = 14.0;
    static constexpr const char* SPENT_TEXT = "Tar spent";

    TarPot();

    int64_t uses_left = USES;

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -30.0; }
    // A splash and the pool spreading out from a third of its size; no hammer.
    void play_built() override;

    // How big the pool is drawn for the uses left, from 1 when full down to SPENT_SHARE.
    double pool_share() const;
    // One wobbly ellipse of the pool with radii `radii`, its points on whole pixels.
    static std::vector<Vector2> pool_outline(Vector2 radii);
    String label_text() const;
    Label* get_label() const { return _label; }
    Area2D* get_trigger() const { return _trigger; }
    // Seconds until the creature spends a use again; 0 when its next touch spends one.
    double countdown_of(const Object* creature) const;

    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _draw() override;

    static void _bind(ClassInfo& info);

protected:
    void _build_art() override;
    void _build_body() override;
    void _scatter(Vector2 direction) override;

private:
    // One use spent by a creature stepping in or staying; true when it spent the tar.
    bool _mire(Node2D* creature);

    Area2D* _trigger = nullptr;
    Label* _label = nullptr;
    // Creature's object id to the seconds left before it spends another use.
    std::unordered_map<ObjectID, double> _countdowns;
};
