/*
 * Builds world effects as nodes under a host: rings, texts, ground marks and motes, plus the
 * textures, materials and flash overlay used for drawing. An effect is offered to _mirror, then
 * its node is configured, added to the host and only after that asked for a tween, which animates
 * it and, except for the blood pool, frees it at the end. Random scatter is drawn locally and not
 * sent, so a replay on another peer differs in detail. While the Unmirrored count is above zero,
 * _mirror sends nothing.
 */
#include "game/fx/combat_fx.h"

#include <memory>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/render/canvas_item_material.h"
#include "engine/render/gradient_texture2d.h"
#include "engine/render/shader.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "engine/ui/label.h"
#include "game/fx/ground_blobs.h"
#include "game/fx/pulse_ring.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/ui/ui_style.h"

namespace {

// Blobs and rings lie on the ground, under the figures standing on it.
constexpr int GROUND_Z = -1;
// Texts float over everything in the world.
constexpr int TEXT_Z = 20;
// Motes fly above the figures and ground marks but below the texts: -1 < 15 < 20.
constexpr int MOTE_Z = 15;
constexpr Color TEXT_OUTLINE{0.05f, 0.02f, 0.07f, 0.9f};
constexpr Color STAIN_CORE{0.1f, 0.32f, 0.3f, 0.8f};
constexpr Color STAIN_DROP{0.1f, 0.32f, 0.3f, 0.75f};
constexpr Color POOL_CORE{0.28f, 0.01f, 0.03f, 0.92f};
constexpr Color POOL_SPLASH{0.36f, 0.02f, 0.04f, 0.88f};

float randf(double low, double high) {
    return static_cast<float>(Random::shared().randf_range(low, high));
}

// Squashes an offset vertically by the GroundBlobs factor, so scattered drops spread over an
// ellipse on the ground and not a circle facing the viewer.
Vector2 squat(Vector2 v) {
    return Vector2(v.x, v.y * GroundBlobs::FLATTEN);
}

}  // namespace

// ---- shared resources ----

std::shared_ptr<Texture2D> CombatFx::soft_dot() {
    // The static is filled on the first call and lives until the program ends, so callers share
    // one texture and must not alter it.
    static const std::shared_ptr<Texture2D> dot = [] {
        auto fall_off = std::make_shared<Gradient>(std::vector<Gradient::Stop>{
            {0.0f, Color(1, 1, 1, 1)}, {0.45f, Color(1, 1, 1, 0.55f)}, {1.0f, Color(1, 1, 1, 0)}});
        return GradientTexture2D::radial(fall_off, 32);
    }();
    return dot;
}

std::shared_ptr<Texture2D> CombatFx::shard() {
    static const std::shared_ptr<Texture2D> chip = [] {
        // Plain white, so the colour ramps of the particles that use it decide the tint.
        auto image = std::make_shared<Image>(6, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) image->set_pixel(x, y, Color(1, 1, 1, 1));
        // Two clipped corners make a splinter of the rectangle.
        image->set_pixel(0, 0, Color(1, 1, 1, 0));
        image->set_pixel(5, 2, Color(1, 1, 1, 0));
        return ImageTexture::create_from_image(image);
    }();
    return chip;
}

std::shared_ptr<Material> CombatFx::unshaded() {
    return CanvasItemMaterial::shared(Material::BLEND_MIX, Material::LIGHT_MODE_UNSHADED);
}

std::shared_ptr<Material> CombatFx::additive() {
    return CanvasItemMaterial::shared(Material::BLEND_ADD, Material::LIGHT_MODE_UNSHADED);
}

// ---- co-op ----

void CombatFx::_mirror(const char* kind, Node* host, Vector2 position, const Array& args) {
    // A count and not a flag, so nested Unmirrored scopes work: with two alive it is 2, and
    // sending resumes only when both have ended.
    if (_unmirrored > 0) return;
    // A null host, or one outside the tree, falls back to the global tree, so the session can
    // still be found.
    SceneTree* tree = host && host->get_tree() ? host->get_tree() : SceneTree::get_singleton();
    if (Session* session = Services::session(tree)) session->mirror(StringName(kind), host, position, args);
}

// ---- rings, texts and marks ----

void CombatFx::pulse(Node* host, Vector2 at, double radius, Color color) {
    // The kind and the order and types of the arguments must match the row in EffectReplay's
    // table, which refuses a call that differs. This comes before the host check, so the effect is
    // offered even when nothing is built here.
    _mirror("pulse", host, at, Array{at, radius, color});
    if (!host) return;
    auto* ring = new PulseRing();
    ring->radius = static_cast<float>(radius);
    ring->color = color;
    ring->spread = 0.15f;
    ring->set_position(at);
    ring->set_z_index(GROUND_Z);
    ring->set_material(unshaded());
    host->add_child(ring);
    std::shared_ptr<Tween> grow = ring->create_tween();
    if (!grow) return;
    grow->set_parallel(true);
    grow->tween_method(
            [ring](const Variant& v) {
                ring->spread = static_cast<float>(v.to_float());
                ring->queue_redraw();
            },
            0.15, 1.0, 0.35)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_OUT);
    // Growth ends at 0.35 s and the fade runs from 0.15 to 0.65 s, so the ring is already thinning
    // while it still widens. The chained callback waits for both and frees it at 0.65 s.
    grow->tween_property(ring, "modulate", Color(1, 1, 1, 0), 0.5)->set_delay(0.15);
    grow->chain()->tween_callback([ring] { ring->queue_free(); });
}

void CombatFx::float_text(Node* host, Vector2 at, const String& text, Color color, int size, double rise) {
    // Sends the size asked for, not the one UiStyle returns, so each peer applies its own
    // interface setting. It must stay an int: the replay accepts only whole numbers there.
    _mirror("float_text", host, at, Array{at, text, color, size, rise});
    if (!host) return;
    auto* label = new Label(text);
    // The text follows the interface's sizes; its box keeps the size asked for.
    label->add_theme_font_size_override("font_size", UiStyle::text_size(size));
    label->add_theme_color_override("font_color", color);
    label->add_theme_color_override("font_outline_color", TEXT_OUTLINE);
    label->add_theme_constant_override("outline_size", 4);
    label->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    label->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
    label->set_material(unshaded());
    label->set_z_index(TEXT_Z);
    label->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    // Size 15 gives a box of 80 by 23. Half of it is the scaling pivot and is also taken off the
    // start position, so the text is centred on `at` and pops about its own middle.
    const Vector2 box(80.0f, static_cast<float>(size + 8));
    label->set_size(box);
    label->set_pivot_offset(box * 0.5f);
    // A sideways jitter of up to 5 px keeps texts raised at the same spot from covering each other
    // exactly.
    const Vector2 start = at + Vector2(randf(-5.0, 5.0), 0.0f) - box * 0.5f;
    label->set_position(start);
    label->set_scale(Vector2(0.4f, 0.4f));
    host->add_child(label);
    std::shared_ptr<Tween> pop = label->create_tween();
    if (!pop) return;
    pop->set_parallel(true);
    // A pop past full size that settles back, while the text drifts up and fades late.
    pop->tween_property(label, "scale", Vector2(1.25f, 1.25f), 0.08)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_OUT);
    // Both scale tweens belong to the same parallel step, so the 0.08 s delay is what puts this
    // one after the first. Its start is pinned to the peak of 1.25, and it settles at 0.22 s.
    pop->tween_property(label, "scale", Vector2(1.0f, 1.0f), 0.14)
        ->from(Vector2(1.25f, 1.25f))
        ->set_delay(0.08)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    pop->tween_property(label, "position", start + Vector2(0.0f, static_cast<float>(-rise)), 0.75)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
    // The rise ends at 0.75 s and the fade at 0.8 s, the longest of the parallel tweens, so that
    // is when the label is freed.
    pop->tween_property(label, "modulate", Color(1, 1, 1, 0), 0.3)->set_delay(0.5);
    pop->chain()->tween_callback([label] { label->queue_free(); });
}

void CombatFx::stain(Node* host, Vector2 at, Vector2 direction, double size) {
    _mirror("stain", host, at, Array{at, direction, size});
    if (!host) return;
    auto* marks = new GroundBlobs();
    marks->set_position(at);
    marks->set_z_index(GROUND_Z);
    marks->set_physics_interpolated(false);
    // A zero direction cannot be normalised into a heading, so the drops then go to the right.
    const Vector2 spatter = direction.length_squared() > 0.0f ? direction.normalized() : Vector2(1, 0);
    marks->add_blob(Vector2(), 11.0 * size, STAIN_CORE);
    for (int i = 0; i < 5; ++i) {
        // Drops land 10 to 26 px out, times `size`, within 0.6 radians (about 34 degrees) either
        // side of the blow. The core's radius is 11, so the nearest ones merge with it.
        const double reach = Random::shared().randf_range(10.0, 26.0) * size;
        const Vector2 offset =
            squat(spatter.rotated(Random::shared().randf_range(-0.6, 0.6)) * static_cast<float>(reach));
        marks->add_blob(offset, Random::shared().randf_range(2.0, 4.5) * size, STAIN_DROP);
    }
    marks->set_scale(Vector2(0.3f, 0.3f));
    host->add_child(marks);
    std::shared_ptr<Tween> life = marks->create_tween();
    if (!life) return;
    // These steps run one after another, since the tween is not set parallel: 0.18 s of spreading,
    // 6 s at rest and 3 s of fading, so a stain lasts about 9.2 s.
    life->tween_property(marks, "scale", Vector2(1, 1), 0.18)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_OUT);
    life->tween_interval(6.0);
    life->tween_property(marks, "modulate", Color(1, 1, 1, 0), 3.0);
    life->tween_callback([marks] { marks->queue_free(); });
}

void CombatFx::blood_pool(Node* host, Vector2 at, double size) {
    _mirror("blood_pool", host, at, Array{at, size});
    if (!host) return;
    auto* pool = new GroundBlobs();
    pool->set_position(at);
    pool->set_z_index(GROUND_Z);
    pool->set_physics_interpolated(false);
    pool->add_blob(Vector2(), 22.0 * size, POOL_CORE);
    for (int i = 0; i < 9; ++i) {
        // Unlike a stain, a pool has no direction: its nine splashes are thrown over the full
        // turn.
        const double angle = Random::shared().randf_range(0.0, Math::TAU);
        const double reach = Random::shared().randf_range(14.0, 46.0) * size;
        pool->add_blob(squat(Vector2::from_angle(angle) * static_cast<float>(reach)),
                       Random::shared().randf_range(3.0, 9.0) * size, POOL_SPLASH);
    }
    pool->set_scale(Vector2(0.2f, 0.2f));
    host->add_child(pool);
    // The pool stays: it marks where the Entity took someone until the world is left.
    if (std::shared_ptr<Tween> spread = pool->create_tween())
        spread->tween_property(pool, "scale", Vector2(1, 1), 1.2)
            ->set_trans(Tween::TRANS_QUAD)
            ->set_ease(Tween::EASE_OUT);
}

// ---- experience ----

void CombatFx::experience_motes(Node* host, Vector2 from, Node2D* target, int count,
                                std::function<void()> arrived) {
    // A node pointer means nothing on another peer, so the target goes out as its net id, which
    // the replay looks up again. A target without that tag is shown here only. `arrived` is not
    // sent either.
    if (target && target->has_meta("net_id"))
        _mirror("motes", host, from, Array{from, target->get_meta("net_id"), count});
    // With no mote to fly there is no first arrival either.
    if (!host || !target || count < 1) return;
    Pcg32& rng = Random::shared();
    // The target may be freed while motes are in flight, so the tween holds this reference and
    // asks it anew at each step, not the raw pointer.
    ObjectRef<Node2D> goal(target);
    // One shared copy of the callback outlives this call and is held by the motes' closing steps.
    auto landed = std::make_shared<std::function<void()>>(std::move(arrived));
    for (int i = 0; i < count; ++i) {
        auto* mote = new Sprite2D();
        mote->set_texture(soft_dot());
        mote->set_material(additive());
        mote->set_modulate(EXPERIENCE);
        const float size = static_cast<float>(rng.randf_range(0.16, 0.24));
        mote->set_scale(Vector2(size, size));
        mote->set_z_index(MOTE_Z);
        mote->set_physics_interpolated(false);
        mote->set_position(from);
        // With y pointing down, angles from -PI to 0 point upwards, so motes burst up out of the
        // kill before they bend towards the target.
        const Vector2 flare = Vector2::from_angle(rng.randf_range(-Math::PI, 0.0)) *
                              static_cast<float>(rng.randf_range(28.0, 52.0));
        // Motes leave in a string, 0.045 s apart: the first after 0.06 s, the fifth after 0.24 s.
        const double wait = 0.06 + 0.045 * i;
        const double flight = rng.randf_range(0.5, 0.65);
        host->add_child(mote);
        std::shared_ptr<Tween> fly = mote->create_tween();
        if (!fly) continue;
        fly->tween_interval(wait);
        const Vector2 bend = from + flare;
        fly->tween_method(
            [mote, goal, from, bend](const Variant& v) {
                // A target gone on the way leaves its motes hanging where they were.
                Node2D* to = goal.get();
                if (!to) return;
                // Squaring the progress makes a mote start slowly and speed up: halfway through
                // the flight e is only 0.25.
                const float e = static_cast<float>(v.to_float() * v.to_float());
                // The end point is read afresh each step, 36 px above the target's origin, so the
                // curve bends after a moving target. It is a global position written as a local
                // one, which relies on the host standing at the world origin.
                const Vector2 end = to->get_global_position() + Vector2(0.0f, -36.0f);
                const Vector2 near = from.lerp(bend, e);
                const Vector2 far = bend.lerp(end, e);
                // Blending the two blends gives a quadratic curve from `from` to `end`, pulled
                // towards `bend`. At e = 0.25 the weights are 0.5625, 0.375 and 0.0625.
                mote->set_position(near.lerp(far, e));
                const float s = 0.24f - (0.24f - 0.1f) * e;
                mote->set_scale(Vector2(s, s));
            },
            0.0, 1.0, flight);
        fly->tween_callback([mote, i, landed] {
            // Tied to the mote that leaves first, so the callback runs once however many fly. It
            // may be empty, as in a replay, and is tested before the call.
            if (i == 0 && *landed) (*landed)();
            mote->queue_free();
        });
    }
}

// ---- hit flash ----

Sprite2D* CombatFx::flash_overlay(Sprite2D* sprite) {
    if (!sprite) return nullptr;
    auto* overlay = new Sprite2D();
    overlay->set_name("FlashOverlay");
    overlay->set_texture(sprite->get_texture());
    overlay->set_hframes(sprite->get_hframes());
    overlay->set_vframes(sprite->get_vframes());
    overlay->set_texture_filter(sprite->get_texture_filter());
    // The material is made anew for each overlay, so driving `amount` on one sprite does not flash
    // the others.
    overlay->set_material(std::make_shared<ShaderMaterial>(ResourceLoader::load<Shader>(FLASH_SHADER)));
    // As a child it follows the sprite's transform and is freed along with it.
    sprite->add_child(overlay);
    return overlay;
}
