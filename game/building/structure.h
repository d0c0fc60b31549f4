#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/physics/shape2d.h"
#include "engine/physics/static_body2d.h"

class Area2D;
class Blueprint;
class Label;
class Node2D;
class ProgressBar;
class Tween;

// The base of everything the players build: a static body under the world's Entities, made only by
// `create` of its Blueprint. It owns what every kind shares: the record it was made from, its facing, the
// preview form that build mode moves under the pointer (which must never count as an obstacle), health
// with its worn tint, repair, dismantling, the staged ways out of the world and a small health bar. Each
// kind fills in the overridable operations below (art, body, placement shape, effects).
//
// The solo checkpoint keeps each as a "structure" entry (health, facing, the blueprint's id and uses);
// co-op replication makes a client's copy by `create` from "@blueprint" and sends its fields and
// "@modulate", and never tracks a ghost.
class Structure : public StaticBody2D {
    QCLASS(Structure, StaticBody2D)
public:
    // Fences: solid to players, creatures, sight and shots, and walls for the wave's route planner.
    static constexpr uint32_t LAYER_STRUCTURES = 8;
    // Traps, spike traps, tar pots and the night watch: solid to nothing; only placement tests see it.
    static constexpr uint32_t LAYER_TRAPS = 16;
    // What a build spot must be free of: world, players, creatures, structures and traps.
    static constexpr uint32_t PLACEMENT_MASK = 1 | 2 | 4 | 8 | 16;
    // The creatures' layer, the only one the traps' triggers watch.
    static constexpr uint32_t CREATURES_LAYER = 4;
    static constexpr Vector2 BAR_SIZE{38.0f, 4.0f};
    // The tint of a structure worn down to nothing; a sound one is white.
    static constexpr Color WORN{0.62f, 0.52f, 0.47f};
    static constexpr Color BAR_BACKGROUND{0.08f, 0.06f, 0.05f, 0.85f};
    static constexpr Color BAR_FILL{0xc9 / 255.0f, 0xa4 / 255.0f, 0x6a / 255.0f};
    static constexpr int BAR_CORNER = 2;
    // The bar shows after every change of health, then fades away.
    static constexpr double BAR_HOLD_SECONDS = 2.5;
    static constexpr double BAR_FADE_SECONDS = 0.6;
    static constexpr const char* REPAIR_CUE = "hammer";

    Structure();

    // The record it was made from; set by `create` before it enters the world.
    const Blueprint* blueprint = nullptr;
    // Index into the blueprint's facings; only fences have more than one.
    int64_t facing = 0;
    // Build mode's translucent preview: no collision layer or mask, no group, no body.
    bool ghost = false;
    // The player credited with building it; nobody for a raised watch or a client's copy.
    ObjectRef<Node> builder;
    int64_t max_health = 100;
    // Set to `max_health` on entering the world; 0 means the structure is gone or going.
    int64_t health = 0;

    // The blueprint's id, as the wire and the checkpoint name the kind; empty without one.
    StringName get_blueprint_id() const;
    // Takes the catalogue's record of that id; an unknown id leaves none.
    void set_blueprint_id(StringName id);

    // ---- what each kind may override ----

    // The visuals; runs for ghosts too.
    virtual void _build_art() {}
    // The collision shape, trigger and extra groups of a real structure; never runs for a ghost.
    virtual void _build_body() {}
    // The shape build mode tests for overlap at the build spot, turned by `footprint_rotation`.
    virtual Shape2DRef footprint() const { return nullptr; }
    virtual double footprint_rotation() const { return 0.0; }
    // How far a world point is from the structure, for the dismantle pick.
    virtual double pick_distance(Vector2 point) const;
    // Build mode's effect right after placing; never on restore, replication or a raise.
    virtual void play_built();
    // Mends by `amount` up to `max_health`. False, and nothing changes, for a ghost, a wrecked or an
    // undamaged structure.
    virtual bool repair(int64_t amount);
    // Takes it down with no refund of its own (build mode refunds). Nothing when already gone.
    virtual void dismantle();
    // The tint that tells how worn it is: white for full health, shading toward WORN.
    virtual Color worn_tint() const;
    // Shows the worn tint; repair, the restore and build mode's pick all come here.
    void apply_worn_tint();

    // Shows the health bar at once and lets it fade after a while.
    virtual void _show_health();
    // The bar's height over the structure's position.
    virtual double _bar_height() const { return -40.0; }

    Node2D* get_bar_holder() const { return _bar_holder; }
    ProgressBar* get_bar() const { return _bar; }

    static void _bind(ClassInfo& info);

protected:
    void _enter_tree() override;
    void _exit_tree() override;

    // Breaks it up with a crack and a shake along `direction`, then removes it.
    virtual void _break_apart(Vector2 direction);
    // Staged removal: out of "structures" at once, off its layer at the end of the physics step, its
    // debris made, freed at the end of the frame.
    virtual void _remove(Vector2 direction);
    // The debris of a leaving structure.
    virtual void _scatter(Vector2 direction);

    // Where effects outlive the structure: its parent, or itself outside a tree.
    Node* _effects_host();
    // The kinds' bodies: one shape on `layer`, turned by `rotation`, detecting nothing.
    void _add_body_shape(uint32_t layer, Shape2DRef shape, double rotation = 0.0);
    // A trigger that notices creatures and nothing notices: on no layer, watching the creatures' layer.
    Area2D* _add_trigger(Shape2DRef shape);
    // A small hidden text over the structure, shown while the pointer is near.
    Label* _add_hover_label(Vector2 at, Color color, bool centred);
    // Whether the pointer's world point lies within `radius` of the structure (never for a preview).
    bool _pointer_within(double radius) const;
    // Every frame: shows the hover label with `text` while the pointer is within `reach`, and redraws
    // while it shows or has just hidden.
    void _update_hover(Label* label, double reach, const String& text);
    // While the hover label shows: the trigger's circle as a faint disc with a ring.
    void _draw_hovered_trigger(float radius);

private:
    bool _entered_once = false;
    bool _hover_shown = false;
    Node2D* _bar_holder = nullptr;
    ProgressBar* _bar = nullptr;
    std::shared_ptr<Tween> _bar_fade;
};
