/*
 * Drops a blade of light onto a point, then fades it while a ring spreads from where it landed.
 * `play` hands the effect to the session for mirroring and adds the local node, and entering the
 * tree adds a light that dims over the whole life. One clock, `elapsed`, drives the rest: `_draw`
 * splits it into a falling and a fading share, and `_process` frees the node at the end.
 */
#include "game/fx/verdict_fx.h"

#include <algorithm>
#include <memory>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/render/texture2d.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/services/services.h"

QCLASS_IMPL(VerdictFx)

namespace {

const StringName VERDICT("verdict");
constexpr int ABOVE_SCENE_Z = 20;
constexpr float BLADE_LENGTH = 170.0f;
constexpr float BLADE_HALF = 13.0f;
constexpr float CORE_HALF = 5.0f;
constexpr int RING_POINTS = 48;
// The burst lies flat on the ground.
constexpr float GROUND_SQUASH = 0.45f;

double life() {
    return VerdictFx::LAND_SECONDS + VerdictFx::FADE_SECONDS;
}

}  // namespace

VerdictFx* VerdictFx::play(Node* host, Vector2 at) {
    // Falls back to the global tree, so the session can be looked up even when the host is null or
    // outside a tree.
    SceneTree* tree = host && host->get_tree() ? host->get_tree() : SceneTree::get_singleton();
    // This comes before the null check on purpose of order: the session is told even when no host
    // exists and nothing plays here. The position is the only argument sent.
    if (Session* session = Services::session(tree)) session->mirror(VERDICT, host, at, Array{at});
    if (!host) return nullptr;
    auto* fx = new VerdictFx();
    fx->set_name("Verdict");
    fx->set_position(at);
    host->add_child(fx);
    return fx;
}

void VerdictFx::_enter_tree() {
    // The light doubles as the mark that setup has run, so entering the tree again adds no second
    // light or fade.
    if (_light) return;
    set_z_index(ABOVE_SCENE_Z);
    set_material(CombatFx::additive());
    set_physics_interpolated(false);
    _light = new PointLight2D();
    _light->set_name("Light");
    _light->set_texture(ResourceLoader::load<Texture2D>(LIGHT_TEXTURE));
    _light->set_color(GOLD);
    _light->set_energy(0.6);
    _light->set_texture_scale(0.45);
    _light->set_physics_interpolated(false);
    add_child(_light);
    if (std::shared_ptr<Tween> fade = _light->create_tween())
        fade->tween_property(_light, "energy", 0.0, life());
}

void VerdictFx::_process(double delta) {
    elapsed += delta;
    queue_redraw();
    // Summed frame times can end a hair under the total through rounding, and the small tolerance
    // avoids an extra frame then.
    if (elapsed >= life() - 1e-9) queue_free();
}

void VerdictFx::_draw() {
    // Both shares are clamped, so `fading` stays 0, and the blade at full strength, until the fall
    // is complete.
    const double falling = std::clamp(elapsed / LAND_SECONDS, 0.0, 1.0);
    const double fading = std::clamp((elapsed - LAND_SECONDS) / FADE_SECONDS, 0.0, 1.0);
    const float alpha = static_cast<float>(1.0 - fading);
    // It starts high and speeds up as it falls.
    const float lift = static_cast<float>(-DROP * (1.0 - falling * falling));
    const Vector2 tip(0.0f, lift);
    const Vector2 top = tip + Vector2(0.0f, -BLADE_LENGTH);
    // The blade is a triangle with its point down, and the narrower core is drawn over it to
    // brighten the middle.
    draw_colored_polygon({tip, top + Vector2(BLADE_HALF, 0.0f), top + Vector2(-BLADE_HALF, 0.0f)},
                         GOLD.with_alpha(0.55f * alpha));
    draw_colored_polygon({tip, top + Vector2(CORE_HALF, 0.0f), top + Vector2(-CORE_HALF, 0.0f)},
                         CORE.with_alpha(0.9f * alpha));
    draw_rect(Rect2(top + Vector2(-26.0f, -7.0f), Vector2(52.0f, 7.0f)), GOLD.with_alpha(0.8f * alpha));
    // The grip reaches from 36 to 6 above the blade's top, overlapping the 7 high guard by one
    // unit so that no gap shows.
    draw_rect(Rect2(top + Vector2(-4.0f, -36.0f), Vector2(8.0f, 30.0f)), GOLD.with_alpha(0.7f * alpha));
    if (falling < 1.0) return;
    // The ring spreads fast, then slows, while it fades.
    const double left = 1.0 - fading;
    // The reach grows from 24 to 120, and is already 24 + 96 × 0.875 = 108 halfway through the
    // fade.
    const float reach = static_cast<float>(24.0 + 96.0 * (1.0 - left * left * left));
    // Set only after the blade is drawn, so the squash flattens the burst and leaves the blade
    // upright.
    draw_set_transform(Vector2(), 0.0, Vector2(1.0f, GROUND_SQUASH));
    draw_circle(Vector2(), 0.8f * reach, GOLD.with_alpha(0.25f * alpha));
    draw_arc(Vector2(), reach, 0.0, Math::TAU, RING_POINTS, CORE.with_alpha(0.85f * alpha), 4.0f);
}
