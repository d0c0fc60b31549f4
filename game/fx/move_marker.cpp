/*
 * Ages a ground marker by frame time. Its opacity falls evenly to zero through the node's
 * modulate, so ring and dot fade together, while the drawing shrinks the ring from the same clock
 * until the node frees itself.
 */
#include "game/fx/move_marker.h"

#include <algorithm>

#include "engine/core/math_funcs.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(MoveMarker)

MoveMarker::MoveMarker() {
    // On the ground, under whoever walks to it.
    set_z_index(-1);
    set_physics_interpolated(false);
}

void MoveMarker::_enter_tree() {
    set_material(CombatFx::unshaded());
}

void MoveMarker::_process(double delta) {
    elapsed += delta;
    set_modulate(Color(1, 1, 1, static_cast<float>(std::max(0.0, 1.0 - elapsed / SECONDS))));
    queue_redraw();
    if (elapsed >= SECONDS) queue_free();
}

void MoveMarker::_draw() {
    const double share = std::min(elapsed / SECONDS, 1.0);
    // The ring shrinks from 12 to 5 units, passing 8.5 halfway.
    const float radius = static_cast<float>(12.0 - 7.0 * share);
    draw_arc(Vector2(), radius, 0.0, Math::TAU, 24, RING, 1.4f, true);
    draw_circle(Vector2(), 1.8f, DOT);
}
