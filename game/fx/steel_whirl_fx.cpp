/*
 * Draws turning blade trails from a single angle. `_process` only advances `turn` and asks for a
 * redraw, and `_draw` rebuilds every sweep from it inside a flattened canvas. There is no end time
 * here: the ring turns until its owner frees it.
 */
#include "game/fx/steel_whirl_fx.h"

#include "engine/core/math_funcs.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(SteelWhirlFx)

namespace {

constexpr int Z_INDEX = 4;
constexpr int SEGMENTS = 5;
constexpr int ARC_POINTS = 8;
constexpr int CIRCLE_POINTS = 48;
// The ring lies flat around the player's middle.
constexpr Vector2 MIDDLE{0.0f, -22.0f};
constexpr Vector2 FLAT{1.0f, 0.5f};

}  // namespace

void SteelWhirlFx::_enter_tree() {
    set_z_index(Z_INDEX);
    set_material(CombatFx::additive());
}

void SteelWhirlFx::_process(double delta) {
    // At 60 frames a second this adds about 0.27 radians a frame.
    turn += delta * TURNS_PER_SECOND * Math::TAU;
    queue_redraw();
}

void SteelWhirlFx::_draw() {
    draw_set_transform(MIDDLE, 0.0, FLAT);
    for (int b = 0; b < BLADES; ++b) {
        const double start = turn + Math::TAU * b / BLADES;
        // Each blade trails a tapering, fading sweep behind its leading edge.
        for (int s = 0; s < SEGMENTS; ++s) {
            const double along = static_cast<double>(s) / SEGMENTS;
            const double next = along + 1.0 / SEGMENTS;
            // The piece at s = 2 covers 0.6 to 0.9 radians behind the edge, at radius 88.8,
            // opacity 0.45 and width 5.2, so the trail curls inward as it thins.
            draw_arc(Vector2(), static_cast<float>(REACH - 8.0 * along), start - SPAN * along,
                     start - SPAN * next, ARC_POINTS,
                     STEEL.with_alpha(static_cast<float>(0.75 * (1.0 - along))),
                     static_cast<float>(7.0 * (1.0 - along) + 1.0));
        }
    }
    draw_arc(Vector2(), REACH, 0.0, Math::TAU, CIRCLE_POINTS, STEEL.with_alpha(0.1f), 2.0f);
}
