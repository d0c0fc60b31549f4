/*
 * Shows a placement preview that is decided afresh every frame. `_process` asks `wanted`, then
 * either hides the node or moves it to the pointer and requests a redraw. `_draw` lays the figure
 * out around the node's own origin, turned to the player's bearing. `player` has to be set from
 * outside, and while it is empty the preview stays hidden.
 */
#include "game/fx/turret_placement.h"

#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "game/actors/engineer_turret.h"
#include "game/actors/player.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(TurretPlacement)

namespace {

const StringName TURRET("turret");

}  // namespace

TurretPlacement::TurretPlacement() {
    set_name("TurretPlacement");
    // It stands at the pointer in the world, wherever its player walks.
    set_as_top_level(true);
    set_z_index(Z_INDEX);
    // Hidden until the first `_process` has approved it and moved it to the pointer.
    set_visible(false);
}

void TurretPlacement::_ready() {
    set_material(CombatFx::unshaded());
}

bool TurretPlacement::wanted() const {
    const Player* p = player.get();
    // The null test has to come first, since the later conditions read through `p`.
    return p && p->is_local() && p->armed_skill() == TURRET && !p->dead && !p->is_busy() &&
           !p->is_controls_locked();
}

void TurretPlacement::_process(double) {
    const bool show = wanted();
    set_visible(show);
    if (!show) return;
    if (const Input* input = Input::get_singleton()) set_global_position(input->get_world_mouse_position());
    queue_redraw();
}

void TurretPlacement::_draw() {
    const Player* p = player.get();
    if (!p) return;
    const Vector2 forward = Vector2::from_angle(p->turret_bearing);
    // This is `forward` turned a quarter: a bearing of 0 gives forward (1, 0) and across (0, 1).
    const Vector2 across(-forward.y, forward.x);
    // The lane is a rectangle that starts at the foot's centre and extends this far to both sides
    // of the bearing.
    const Vector2 side = across * static_cast<float>(EngineerTurret::LANE_HALF_WIDTH);
    const Vector2 reach = forward * static_cast<float>(EngineerTurret::RANGE);
    // The lane the turret would watch.
    draw_colored_polygon({side, side + reach, -side + reach, -side}, LANE_FILL);
    draw_line(side, side + reach, LANE_EDGE, 1.0f);
    draw_line(-side, -side + reach, LANE_EDGE, 1.0f);
    // Its foot.
    const float foot = static_cast<float>(FOOT_RADIUS);
    draw_circle(Vector2(), foot, FOOT_FILL);
    draw_arc(Vector2(), foot, 0.0, Math::TAU, 48, FOOT_RING, 1.5f);
    draw_arc(Vector2(), static_cast<float>(INNER_RADIUS), 0.0, Math::TAU, 48, FOOT_INNER, 1.0f);
    // The way it would face.
    const Vector2 tail = forward * foot;
    const Vector2 tip = forward * static_cast<float>(FOOT_RADIUS + ARROW_LENGTH);
    draw_line(tail, tip, ARROW, 2.5f);
    const Vector2 wing = across * static_cast<float>(HEAD_HALF_WIDTH);
    draw_colored_polygon({tip + forward * static_cast<float>(HEAD_LENGTH), tip + wing, tip - wing}, ARROW);
    draw_circle(Vector2(), 2.0f, DOT);
}
