#pragma once

#include <unordered_map>

#include "game/building/structure.h"

class Sprite2D;

// Caltrops: iron spikes that lie flat where creatures walk over them and stab every creature standing on
// them, each on its own clock, until twelve stabs have blunted them. Their damage counts for their
// builder. The stabs are the host's (or the solo game's); a co-op client's copy keeps no trigger.
// Replication carries `uses_left` and the tint to a client's copy; the checkpoint saves `uses_left` as
// "uses".
class SpikeTrap : public Structure {
    QCLASS(SpikeTrap, Structure)
public:
    static constexpr bool NET_LOCAL_PROCESS = true;
    static constexpr const char* ART = "assets/items/structures/caltrops.png";
    static constexpr float WIDTH = 36.0f;
    static constexpr float ART_SPAN = 112.0f;
    static constexpr Vector2 ART_FOOT{64.0f, 76.0f};
    static constexpr int64_t DAMAGE = 12;
    static constexpr double STAB_INTERVAL = 0.7;
    static constexpr int64_t USES = 12;
    static constexpr double TRIGGER_RADIUS = 24.0;
    static constexpr double FOOTPRINT_RADIUS = 24.0;
    static constexpr int64_t MAX_HEALTH = 40;
    static constexpr Color LABEL_COLOR{0.9f, 0.85f, 0.68f};

    SpikeTrap();

    int64_t uses_left = USES;

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -46.0; }
    // Tinted by the uses left rather than by health.
    Color worn_tint() const override;

    String label_text() const;
    Label* get_label() const { return _label; }
    Sprite2D* get_sprite() const { return _sprite; }
    Area2D* get_trigger() const { return _trigger; }
    // Seconds until the creature may be stabbed again; 0 when it may be now.
    double cooldown_of(const Object* creature) const;

    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _draw() override;

    static void _bind(ClassInfo& info);

protected:
    void _build_art() override;
    void _build_body() override;
    void _scatter(Vector2 direction) override;

private:
    // One stab; true when it blunted the spikes.
    bool _stab(Node2D* creature);

    Sprite2D* _sprite = nullptr;
    Vector2 _base_scale{1.0f, 1.0f};
    Area2D* _trigger = nullptr;
    Label* _label = nullptr;
    // Creature's object id to the seconds left before it may be stabbed again.
    std::unordered_map<ObjectID, double> _cooldowns;
};
