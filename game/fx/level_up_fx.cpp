/*
 * Plays a one-shot celebration made of two parts. The column, glow and sparks are child nodes
 * built once on entering the tree, and they then run by themselves through tweens and the emitter.
 * The rings have no nodes: they are redrawn every frame from `elapsed`. `_process` advances that
 * clock and frees the node at SECONDS, which takes the remaining children with it, so each child's
 * show has to fit inside that time.
 */
#include "game/fx/level_up_fx.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/fx/combat_fx.h"

QCLASS_IMPL(LevelUpFx)

namespace {

constexpr int ABOVE_WORLD_Z = 20;
constexpr int RING_SEGMENTS = 56;
// The rings lie flat on the ground.
constexpr float GROUND_SQUASH = 0.45f;

}  // namespace

// The player owns the new node. The pieces are built when the node enters the tree, not here. A
// null player gives null and starts nothing.
LevelUpFx* LevelUpFx::play(Node* player) {
    if (!player) return nullptr;
    auto* fx = new LevelUpFx();
    fx->set_name("LevelUp");
    player->add_child(fx);
    return fx;
}

void LevelUpFx::_enter_tree() {
    // A node can enter the tree more than once, and without this mark each entry would add another
    // column, glow and emitter.
    if (_built) return;
    _built = true;
    _build();
}

void LevelUpFx::_build() {
    set_z_index(ABOVE_WORLD_Z);
    set_material(CombatFx::additive());
    set_physics_interpolated(false);

    auto* column = new Sprite2D();
    column->set_name("Column");
    column->set_texture(CombatFx::soft_dot());
    column->set_material(CombatFx::additive());
    column->set_position(Vector2(0.0f, -60.0f));
    column->set_modulate(GOLD.with_alpha(0.0f));
    column->set_scale(Vector2(0.5f, 1.2f));
    column->set_physics_interpolated(false);
    add_child(column);
    if (std::shared_ptr<Tween> rise = column->create_tween()) {
        // Steps added in parallel mode run together, and chain() starts the next group after the
        // longest of them. The column therefore brightens and stretches until 0.3 s, fades and
        // thins until 1.2 s, and is then freed, ahead of the node's own end at 1.5 s.
        rise->set_parallel(true);
        rise->tween_property(column, "modulate", GOLD.with_alpha(0.55f), 0.12);
        rise->tween_property(column, "scale", Vector2(1.1f, 4.2f), 0.3)
            ->set_trans(Tween::TRANS_QUAD)
            ->set_ease(Tween::EASE_OUT);
        rise->chain()->tween_property(column, "modulate", GOLD.with_alpha(0.0f), 0.9);
        rise->tween_property(column, "scale", Vector2(0.25f, 5.2f), 0.9);
        rise->chain()->tween_callback([column] { column->queue_free(); });
    }

    auto* glow = new PointLight2D();
    glow->set_name("Glow");
    glow->set_texture(ResourceLoader::load<Texture2D>(GLOW_TEXTURE));
    glow->set_color(GOLD);
    glow->set_energy(1.3);
    glow->set_texture_scale(0.6);
    glow->set_position(Vector2(0.0f, -30.0f));
    glow->set_physics_interpolated(false);
    add_child(glow);
    // The glow is dark after 1.2 s, so freeing the node at 1.5 s causes no visible jump in the
    // light.
    if (std::shared_ptr<Tween> fade = glow->create_tween())
        fade->tween_property(glow, "energy", 0.0, SECONDS * 0.8)
            ->set_trans(Tween::TRANS_QUAD)
            ->set_ease(Tween::EASE_IN);

    auto* sparks = new CPUParticles2D();
    sparks->set_name("Sparks");
    sparks->set_material(CombatFx::additive());
    sparks->set_amount(54);
    sparks->set_lifetime(1.15);
    sparks->set_explosiveness(0.72f);
    sparks->set_one_shot(true);
    // The fountain stays with its player as they walk.
    sparks->local_coords = true;
    sparks->emission_shape = CPUParticles2D::EMISSION_SHAPE_RECTANGLE;
    sparks->emission_rect_extents = Vector2(24.0f, 8.0f);
    sparks->direction = Vector2(0, -1);
    sparks->spread = 26.0f;
    // Up is negative y, so this pull speeds the sparks upward instead of bringing them back down.
    sparks->gravity = Vector2(0, -36);
    sparks->initial_velocity_min = 60.0f;
    sparks->initial_velocity_max = 190.0f;
    sparks->scale_amount_min = 1.5f;
    sparks->scale_amount_max = 3.5f;
    sparks->color_ramp = std::make_shared<Gradient>(std::vector<Gradient::Stop>{
        {0.0f, Color(1.0f, 0.97f, 0.75f, 1.0f)}, {1.0f, Color(1.0f, 0.55f, 0.2f, 0.0f)}});
    sparks->set_physics_interpolated(false);
    add_child(sparks);
}

void LevelUpFx::_process(double delta) {
    elapsed += delta;
    queue_redraw();
    if (elapsed >= SECONDS) queue_free();
}

void LevelUpFx::_draw() {
    // Squashing the whole canvas turns the circles below into ellipses: the full reach of 96
    // sideways is only 43.2 up and down.
    draw_set_transform(Vector2(), 0.0, Vector2(1.0f, GROUND_SQUASH));
    for (double delay : RINGS) {
        const double progress = std::clamp((elapsed - delay) / RING_SECONDS, 0.0, 1.0);
        // Leaves out rings that have not started or are already done. The last one ends at 0.36 +
        // 0.75 = 1.11 s.
        if (progress <= 0.0 || progress >= 1.0) continue;
        const double left = 1.0 - progress;
        const float radius = static_cast<float>(RING_REACH * (1.0 - left * left * left));
        const Color color = GOLD.with_alpha(static_cast<float>(left * 0.9));
        draw_arc(Vector2(), radius, 0.0, Math::TAU, RING_SEGMENTS, color,
                 static_cast<float>(3.0 + 3.0 * left), true);
    }
}
