#pragma once

#include <memory>

#include "game/building/structure.h"

class Sprite2D;
class Tween;

// A bear trap: it lies flat where creatures walk over it, snaps shut on the first creature that steps in,
// wounds it and holds it fast, then opens again; three springs in all. Its damage counts for its builder.
// The spring and its timeline are the host's (or the solo game's), on the physics tick clock, so a pause
// stops them; a co-op client's copy keeps no trigger and shows the trap from its replicated fields.
// Replication carries `armed`, `uses_left` and `_reset_left` to a client's copy and the jaws' pose with
// them; the checkpoint saves `uses_left` as "uses" and refuses to save while a trap is not armed.
class Trap : public Structure {
    QCLASS(Trap, Structure)
public:
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr const char* ART = "assets/items/structures/bear_trap.png";
    static constexpr float WIDTH = 28.0f;
    static constexpr float GROUND_SQUASH = 1.0f;
    static constexpr Vector2 ART_CENTRE{64.0f, 76.0f};
    static constexpr float ART_SPAN = 112.0f;
    static constexpr int64_t DAMAGE = 35;
    static constexpr double HOLD_SECONDS = 1.6;
    static constexpr double REARM_SECONDS = 2.2;
    static constexpr int64_t USES = 3;
    static constexpr double TRIGGER_RADIUS = 17.0;
    static constexpr double FOOTPRINT_RADIUS = 15.0;
    static constexpr int64_t MAX_HEALTH = 1;
    static constexpr double SHUT_SECONDS = 0.05;
    static constexpr double SETTLE_SECONDS = 0.12;
    static constexpr double OPEN_SECONDS = 0.22;
    static constexpr Vector2 SHUT_SCALE{0.42f, 1.08f};
    static constexpr Vector2 SETTLED_SCALE{0.55f, 1.0f};
    static constexpr Color SHUT_TINT{0.7f, 0.66f, 0.66f};
    static constexpr Color LABEL_COLOR{1.0f, 0.86f, 0.55f};

    Trap();

    int64_t uses_left = USES;
    bool armed = true;
    // Seconds until the reset ends, for the label.
    double _reset_left = 0.0;

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -16.0; }
    void play_built() override;

    // The label's text: uses left of all, and the reset's seconds or "READY".
    String label_text() const;
    Label* get_label() const { return _label; }
    Sprite2D* get_jaws() const { return _jaws; }
    Node2D* get_plane() const { return _plane; }
    Area2D* get_trigger() const { return _trigger; }

    void _process(double delta) override;
    void _draw() override;

    static void _bind(ClassInfo& info);

protected:
    void _build_art() override;
    void _build_body() override;
    void _scatter(Vector2 direction) override;

private:
    // Springs on the body when the trap is armed and the body a living creature; true when it sprang.
    bool _offer(Node2D* body);
    void _spring(Node2D* creature);
    void _after_hold();
    void _rearm();
    void _wear_out();

    Node2D* _plane = nullptr;
    Sprite2D* _jaws = nullptr;
    Vector2 _open_scale{1.0f, 1.0f};
    Area2D* _trigger = nullptr;
    Label* _label = nullptr;
    std::shared_ptr<Tween> _timeline;
};
