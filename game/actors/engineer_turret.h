#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/scene/node2d.h"

class Label;
class NightmareSpider;
class Player;
class Sprite2D;

// A turret the engineer sets down: it watches one fixed lane and shoots the creature nearest along it,
// one shot at a time, for the player who placed it. It aims and fires only where the world is simulated;
// a guest's copy is placed and redrawn by replication. It stands until its owner places one too many.
class EngineerTurret : public Node2D {
    QCLASS(EngineerTurret, Node2D)
public:
    static constexpr const char* SCRIPT = "scripts/actors/engineer_turret";
    static constexpr const char* ART = "assets/turret.png";
    static constexpr double RANGE = 300.0;
    static constexpr double LANE_HALF_WIDTH = 26.0;
    static constexpr double FIRE_INTERVAL = 1.5;
    static constexpr double MUZZLE_DISTANCE = 26.0;
    // The angle the picture's barrel faces before it is turned.
    static constexpr double ART_FORWARD = -0.95;
    // Its picture, drawn this wide over this share of the picture's width, standing on its foot.
    static constexpr float WIDTH = 64.0f;
    static constexpr float ART_SPAN = 0.88f;
    static constexpr float FOOT_X = 0.5f;
    static constexpr float FOOT_Y = 0.65f;
    static constexpr float SHADOW_WIDTH = 54.0f;
    static constexpr float SHADOW_ALPHA = 0.6f;
    static constexpr double HOVER_REACH = 38.0;
    static constexpr double RECOIL = 3.0;
    static constexpr double RECOIL_RETURN = 20.0;
    // The shot never starts inside the creature it is fired at.
    static constexpr double MUZZLE_CLEARANCE = 18.0;
    // The world (1) and structures (8) block its line of fire.
    static constexpr uint32_t SIGHT_MASK = 1 | 8;

    EngineerTurret();

    ObjectRef<Player> owner_player;

    // Replicated; a value that is not finite (or a negative wait) is refused and the old one kept.
    double get_bearing() const { return _bearing; }
    void set_bearing(double value);
    double get_cooldown() const { return _cooldown; }
    void set_cooldown(double value);

    // What its hover label reads now.
    String label_text() const;
    // The creature it would shoot at now, or none.
    NightmareSpider* _target();

    Sprite2D* get_sprite() const { return _sprite; }
    Label* get_label() const { return _label; }
    double recoil() const { return _recoil; }

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;

private:
    void _fire(NightmareSpider* creature);
    void _present();

    double _bearing = ART_FORWARD;
    double _cooldown = 0.0;
    double _recoil = 0.0;
    bool _has_target = false;
    Sprite2D* _sprite = nullptr;
    Label* _label = nullptr;
};
