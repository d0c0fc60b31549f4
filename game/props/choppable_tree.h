#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/rect2.h"
#include "engine/physics/static_body2d.h"
#include "game/actors/strike_target.h"

class CanopyFade;
class Sprite2D;

// A tree of the forest that players chop for wood. Each blow adds the striker's chop power to its
// progress and sets the crown swaying; at TOUGHNESS the tree falls, leaving a pile of logs where it stood
// and handing its crown and shadow to a FallingTree that plays the fall. The scenes of the three kinds
// (Pine, Oak, GreenOak) hold the children reached by name: "Canopy" (the crown's fading sprite), "Shadow"
// and "TrunkCollision", the trunk's shape, by which the forest's generation also knows a tree.
//
// The rules run on the host or in solo play; a co-op client's tree only shows what it is sent and, when
// the host's fall reaches it, plays the fall itself without logs.
class ChoppableTree : public StaticBody2D, public StrikeTarget {
    QCLASS(ChoppableTree, StaticBody2D)
public:
    static constexpr const char* PINE = "scenes/props/Pine";
    static constexpr const char* OAK = "scenes/props/Oak";
    static constexpr const char* GREEN_OAK = "scenes/props/GreenOak";
    static constexpr const char* LOGS = "scenes/props/Logs";
    static constexpr int64_t TOUGHNESS = 15;
    // The wood in the logs a felled tree leaves.
    static constexpr int64_t LOGS_WOOD = 3;
    static constexpr Rect2 AIM_BOX{-52.0f, -205.0f, 104.0f, 228.0f};
    // The crown's spring.
    static constexpr double STIFFNESS = 240.0;
    static constexpr double DAMPING = 6.5;
    // Below both the sway has settled and the tree stops ticking.
    static constexpr double REST_SWAY = 0.0004;
    static constexpr double REST_SWAY_VELOCITY = 0.004;
    // A jolt's first nudge of the crown, and the shiver of its trunk while the blow holds.
    static constexpr double JOLT_NUDGE = 0.012;
    static constexpr double SHIVER = 1.2;
    // At or below this sideways share a blow comes from above or below and the tree falls either way.
    // A float, as the direction's parts are, so that a blow at exactly 0.2 counts as from above.
    static constexpr float SIDEWAYS = 0.2f;

    // Exported settings of the scenes.
    Color leaf_color{0.56f, 0.42f, 0.76f};
    double cut_height = 16.0;  // where the chips fly, above the foot

    // Replicated and saved under these names.
    int64_t hits = 0;      // blows that worked
    int64_t progress = 0;  // chop power received
    bool felled = false;   // set by the felling blow; the tree is replaced right after

    ChoppableTree();

    // The scenes of the three kinds and of the logs, registered under PINE, OAK, GREEN_OAK and LOGS.
    static Node* make_pine();
    static Node* make_oak();
    static Node* make_green_oak();
    static Node* make_logs();
    static void register_scenes();

    // Props take the striker's tool and ignore `damage`.
    StringName receive_strike(int64_t damage, Player* source, Vector2 direction) override;
    Rect2 aim_box() const override { return AIM_BOX; }

    // On a co-op client, when the host's fall reaches it: the fall without logs, and the tree goes.
    void topple_replica(double side);

    // Where the leaves fall from, relative to the foot: the middle of the crown's cover.
    Rect2 crown_box() const;

    double get_sway() const { return _sway; }
    double get_sway_velocity() const { return _sway_velocity; }
    double get_freeze() const { return _freeze; }
    CanopyFade* get_canopy() const { return _canopy; }
    Sprite2D* get_shadow() const { return _shadow; }

    static void _bind(ClassInfo& info);

    void _ready() override;
    void _physics_process(double delta) override;

private:
    void _jolt(double impulse, double freeze);
    void _deflect(Vector2 direction);
    // Host or solo, deferred after the felling blow.
    void _replace_by_logs(double side);
    void _fall(double side, class ResourcePile* logs, bool replica);

    CanopyFade* _canopy = nullptr;
    Sprite2D* _shadow = nullptr;
    double _sway = 0.0;
    double _sway_velocity = 0.0;
    double _freeze = 0.0;
    double _pending_impulse = 0.0;
};
