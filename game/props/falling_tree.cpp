/*
 * Plays a tree's fall as one chain of tween steps, with a second tween for the shadow. topple
 * takes the crown and shadow as children, hides the logs and queues the whole sequence; callbacks
 * in the chain then run _land, _drop_logs and the node's own deletion. The logs stay siblings of
 * this node, so they outlast it. The crown and logs are held through handles, because either can
 * be freed while the fall is still running.
 */
#include "game/props/falling_tree.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/audio/sfx.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/props/canopy_fade.h"
#include "game/props/resource_pile.h"

QCLASS_IMPL(FallingTree)

namespace {

const StringName CREAK_CUE("tree_creak");
const StringName FALL_CUE("tree_fall");
const StringName SETTLE_CUE("logs_settle");

constexpr double CREAK_DB = -2.0;
constexpr double SETTLE_DB = -2.0;
// The lean: out, and back a little before the fall.
constexpr double LEAN_OUT = 0.06;
constexpr double LEAN_OUT_SECONDS = 0.18;
constexpr double LEAN_BACK = 0.035;
// With LEAN_OUT_SECONDS this has to add up to LEAN_SECONDS (0.18 + 0.12 = 0.3), the time waited
// when there is no crown to lean.
constexpr double LEAN_BACK_SECONDS = 0.12;
// The fall gathers speed as it goes.
constexpr double FALL_POWER = 2.4;
// The settle: a rebound and a bounce back to rest.
constexpr double REBOUND = 1.29;
constexpr double REBOUND_SECONDS = 0.12;
constexpr double SETTLE_SECONDS = 0.2;
constexpr double PAUSE_SECONDS = 0.45;
constexpr double FADE_SECONDS = 0.8;
constexpr float SINK = 5.0f;
constexpr double SHADOW_FADE_FROM = 0.3;
constexpr double SHADOW_FADE_SECONDS = 0.372;
// The landing's dust along the trunk and the leaves about the crown.
constexpr double DUST_SPAN = 0.95;
constexpr int DUST_MOTES = 26;
constexpr double CROWN_LANDS = 0.7;
constexpr int LANDING_LEAVES = 22;
// The logs' drop.
constexpr float DROP_FROM = 10.0f;
constexpr double DROP_SECONDS = 0.28;
constexpr Rect2 DROP_DUST{-24.0f, -8.0f, 48.0f, 10.0f};
constexpr int DROP_MOTES = 10;

// Keeps red, green and blue, so a fade towards the result changes the opacity and not the tint.
Color clear(Color c) {
    c.a = 0.0f;
    return c;
}

}  // namespace

FallingTree::FallingTree() {
    set_name("FallingTree");
}

CanopyFade* FallingTree::get_canopy() const {
    return _canopy.get();
}

void FallingTree::topple(CanopyFade* canopy, Sprite2D* shadow, double side, ResourcePile* logs,
                         Color leaf_color, Rect2 crown) {
    // Drawn where each tick puts it: blending from the tree's spot would smear the first frames.
    set_physics_interpolated(false);
    _canopy = canopy;
    _logs = logs;
    _side = side;
    _leaf_color = leaf_color;
    _crown = crown;
    // y grows downwards, so a crown box that starts at y = -250 means a tree 250 high.
    _height = -crown.position.y;

    // A node has one parent at a time, so each part leaves the tree before it joins this node. Its
    // local position is kept, which holds it in place beside the foot.
    for (Node2D* part : {static_cast<Node2D*>(canopy), static_cast<Node2D*>(shadow)}) {
        if (!part) continue;
        const Vector2 local = part->get_position();
        part->get_parent()->remove_child(part);
        add_child(part);
        part->set_position(local);
    }
    if (canopy) {
        // A falling crown no longer fades over actors.
        canopy->set_process(false);
        // An earlier blow's shiver may have left the crown up to 1.2 to one side.
        canopy->set_position(Vector2());
    }
    if (logs) {
        // Flattens the height but keeps the x scale, which _drop_logs reads later as the full
        // size.
        if (auto* art = dynamic_cast<Sprite2D*>(logs->get_node_or_null("Art")))
            art->set_scale(Vector2(art->get_scale().x, 0.0f));
        // Hidden, a pile cannot be focused.
        logs->set_visible(false);
    }
    if (!replica) Sfx::play(CREAK_CUE, get_parent(), get_global_position(), CREAK_DB);

    ObjectRef<FallingTree> self(this);
    // Steps run one after another. Wherever the crown is missing an interval of equal length
    // stands in, so the landing, the drop and the deletion keep their times.
    std::shared_ptr<Tween> fall = create_tween();
    if (canopy) {
        fall->tween_property(canopy, "rotation", Variant(side * LEAN_OUT), LEAN_OUT_SECONDS)
            ->set_trans(Tween::TRANS_SINE)
            ->set_ease(Tween::EASE_OUT);
        fall->tween_property(canopy, "rotation", Variant(side * LEAN_BACK), LEAN_BACK_SECONDS)
            ->set_trans(Tween::TRANS_SINE)
            ->set_ease(Tween::EASE_IN_OUT);
        ObjectRef<CanopyFade> crown_ref(canopy);
        // The value runs evenly from 0 to 1 and the power bends it. Halfway, 0.5 to the power 2.4
        // is 0.19, so the crown has turned only to about 0.30 of its final 1.42. At 0 the angle is
        // LEAN_BACK, so it joins the lean without a jump.
        fall->tween_method(
                [crown_ref, side](const Variant& value) {
                    if (CanopyFade* c = crown_ref.get())
                        c->set_rotation(side * (LEAN_BACK + (REST_ANGLE - LEAN_BACK) *
                                                                std::pow(value.to_float(), FALL_POWER)));
                },
                Variant(0.0), Variant(1.0), FALL_SECONDS)
            ->set_trans(Tween::TRANS_LINEAR);
    } else {
        fall->tween_interval(LEAN_SECONDS + FALL_SECONDS);
    }
    fall->tween_callback([self] {
        if (FallingTree* tree = self.get()) tree->_land();
    });
    if (canopy) {
        // The rebound angle is smaller than REST_ANGLE: the crown springs up by 0.13 and then
        // bounces back down.
        fall->tween_property(canopy, "rotation", Variant(side * REBOUND), REBOUND_SECONDS)
            ->set_trans(Tween::TRANS_QUAD)
            ->set_ease(Tween::EASE_OUT);
        fall->tween_property(canopy, "rotation", Variant(side * REST_ANGLE), SETTLE_SECONDS)
            ->set_trans(Tween::TRANS_BOUNCE)
            ->set_ease(Tween::EASE_OUT);
    } else {
        fall->tween_interval(REBOUND_SECONDS + SETTLE_SECONDS);
    }
    fall->tween_interval(PAUSE_SECONDS);
    fall->tween_callback([self] {
        if (FallingTree* tree = self.get()) tree->_drop_logs();
    });
    if (canopy) {
        fall->tween_property(canopy, "modulate", Variant(clear(canopy->get_modulate())), FADE_SECONDS)
            ->set_trans(Tween::TRANS_SINE)
            ->set_ease(Tween::EASE_IN);
        // Sinks during the fade; as a step of its own it would delay the deletion by another 0.8
        // s.
        fall->parallel()
            ->tween_property(canopy, "position", Variant(Vector2(0.0f, SINK)), FADE_SECONDS)
            ->set_trans(Tween::TRANS_SINE)
            ->set_ease(Tween::EASE_IN);
    } else {
        fall->tween_interval(FADE_SECONDS);
    }
    // Deleting this node takes the crown and shadow with it, as they are its children.
    fall->tween_callback([self] {
        if (FallingTree* tree = self.get()) tree->queue_free();
    });

    if (shadow) {
        // On its own tween the shadow can fade during the fall: from 0.3 s to 0.672 s, gone before
        // the landing at 0.92 s.
        std::shared_ptr<Tween> fade = create_tween();
        fade->tween_interval(SHADOW_FADE_FROM);
        fade->tween_property(shadow, "modulate", Variant(clear(shadow->get_modulate())), SHADOW_FADE_SECONDS);
    }
}

void FallingTree::_land() {
    // Every peer that shows the fall feels it, a replica too.
    CameraShake::shake(get_tree(), LANDING_TRAUMA, Vector2(static_cast<float>(_side), 0.4f));
    if (replica) return;
    Node* world = get_parent();
    const Vector2 foot = get_global_position();
    const auto side = static_cast<float>(_side);
    const auto height = static_cast<float>(_height);
    Sfx::play(FALL_CUE, world, foot + Vector2(side * height * 0.5f, 0.0f));
    const auto span = static_cast<float>(DUST_SPAN * _height);
    // A rectangle starts at its left edge. For a height of 250 the span is 237.5, so x is 0 for a
    // fall to the right and -237.5 for one to the left.
    CombatFx::dust(world, foot, Rect2(std::min(0.0f, side * span), -14.0f, span, 18.0f), DUST_MOTES);
    const float landing_x = side * static_cast<float>(CROWN_LANDS) * height;
    // The crown now lies on its side, so its height becomes the width of the scatter. A box of 140
    // by 115.5 on a tree 250 high, falling right, lands at x = 175 and gives (117.25, -49, 115.5,
    // 70).
    const Rect2 scatter(landing_x - _crown.size.y * 0.5f, -0.35f * _crown.size.x, _crown.size.y,
                        0.5f * _crown.size.x);
    CombatFx::leaves(world, foot, scatter, _leaf_color, LANDING_LEAVES);
}

void FallingTree::_drop_logs() {
    ResourcePile* logs = _logs.get();
    // Logs taken away meanwhile (freed by a restore) simply do not drop.
    if (!logs || logs->is_queued_for_deletion()) return;
    logs->set_visible(true);
    if (auto* art = dynamic_cast<Sprite2D*>(logs->get_node_or_null("Art"))) {
        const float width = art->get_scale().x;
        const Vector2 rest = art->get_position();
        art->set_scale(Vector2(width, 0.0f));
        art->set_position(rest - Vector2(0.0f, DROP_FROM));
        std::shared_ptr<Tween> drop = art->create_tween();
        drop->set_parallel(true);
        // The x scale serves for both axes, since the y scale was flattened and no longer tells
        // the size.
        drop->tween_property(art, "scale", Variant(Vector2(width, width)), DROP_SECONDS)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
        drop->tween_property(art, "position", Variant(rest), DROP_SECONDS)
            ->set_trans(Tween::TRANS_BOUNCE)
            ->set_ease(Tween::EASE_OUT);
    }
    Node* world = logs->get_parent();
    Sfx::play(SETTLE_CUE, world, logs->get_global_position(), SETTLE_DB);
    CombatFx::dust(world, logs->get_global_position(), DROP_DUST, DROP_MOTES);
}
