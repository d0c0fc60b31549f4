/*
 * Creates and animates the sprites props are built from, keeping no state between calls: a glint's
 * wait and a shake's remaining time belong to the caller and come in by reference. sprite makes a
 * node and leaves its scaling and anchoring to dress. A glint starts with the alpha of its tint;
 * its owner counts down through glint_due and calls sparkle when that answers true.
 */
#include "game/props/prop_art.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/fx/combat_fx.h"

namespace {

constexpr float SHADOW_WIDTH = 100.0f;

}  // namespace

std::shared_ptr<Texture2D> PropArt::SHADOW() {
    return ResourceLoader::load<Texture2D>(SHADOW_PATH);
}

Sprite2D* PropArt::sprite(std::shared_ptr<Texture2D> texture, float width, float span, Vector2 foot) {
    return dress(new Sprite2D(), std::move(texture), width, span, foot);
}

Sprite2D* PropArt::dress(Sprite2D* s, std::shared_ptr<Texture2D> texture, float width, float span,
                         Vector2 foot) {
    s->set_texture(std::move(texture));
    s->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    s->set_centered(false);
    // The offset counts in picture pixels and is scaled with the sprite, so the foot stays on the
    // origin at any size.
    s->set_offset(-foot);
    float scale = 1.0f;
    if (span > 0.0f && std::isfinite(span) && std::isfinite(width)) {
        // For example, a width of 54 over a span of 37 draws the picture at about 1.46 times its
        // size.
        scale = width / span;
    } else {
        // A span of nothing has no scale; the picture keeps its own size rather than vanish or blow up.
        Log::warning(fmt::format("prop sprite with span {} drawn at its own size", span));
    }
    s->set_scale(Vector2(scale, scale));
    return s;
}

Sprite2D* PropArt::shadow(float width, float alpha) {
    auto* s = new Sprite2D();
    s->set_texture(SHADOW());
    const float scale = width / SHADOW_WIDTH;
    s->set_scale(Vector2(scale, scale));
    s->set_modulate(Color(1, 1, 1, alpha));
    return s;
}

Sprite2D* PropArt::glint(Color tint) {
    Sprite2D* glint = new Sprite2D();
    glint->set_name("Glint");
    glint->set_texture(CombatFx::soft_dot());
    glint->set_material(CombatFx::additive());
    glint->set_modulate(tint);
    return glint;
}

void PropArt::sparkle(Sprite2D* glint, Rect2 area, float from, float peak, std::optional<float> settle,
                      float bright_alpha) {
    if (!glint) return;
    Pcg32& rng = Random::shared();
    const float x = static_cast<float>(rng.randf_range(area.position.x, area.position.x + area.size.x));
    const float y = static_cast<float>(rng.randf_range(area.position.y, area.position.y + area.size.y));
    glint->set_position(Vector2(x, y));
    glint->set_scale(Vector2(from, from));
    // Both colours start from the present tint and differ only in alpha, so repeated sparkles
    // never shift the hue.
    Color bright = glint->get_modulate(), gone = bright;
    bright.a = bright_alpha;
    gone.a = 0.0f;
    auto tween = glint->create_tween();
    if (!tween) return;
    tween->set_parallel(true);
    tween->tween_property(glint, "modulate", Variant(bright), 0.08);
    tween->tween_property(glint, "scale", Variant(Vector2(peak, peak)), 0.08);
    // Colour and scale run side by side; chain makes the fade wait for the flare, so a sparkle
    // lasts 0.43 s.
    tween->chain();
    tween->tween_property(glint, "modulate", Variant(gone), 0.35);
    if (settle) tween->tween_property(glint, "scale", Variant(Vector2(*settle, *settle)), 0.35);
}

bool PropArt::glint_due(double& wait, double delta, double low, double high) {
    wait -= delta;
    if (wait > 0.0) return false;
    // The wait is drawn afresh and any overshoot dropped, so a long frame gives one sparkle, not
    // several.
    wait = Random::shared().randf_range(low, high);
    return true;
}

bool PropArt::shake(Node2D* part, double& remaining, double delta, double reach, double full) {
    remaining = std::max(0.0, remaining - delta);
    if (!part) return false;
    if (remaining <= 0.0) {
        part->set_position(Vector2());
        return false;
    }
    Pcg32& rng = Random::shared();
    // The reach shrinks in step with the time left: reach 4, full 0.2 and remaining 0.05 give 1,
    // so x stays within 1 px and y within 0.4. Each position is set outright, so jumps never add
    // up to a drift.
    const double now = reach * remaining / full;
    part->set_position(Vector2(static_cast<float>(rng.randf_range(-1.0, 1.0) * now),
                               static_cast<float>(rng.randf_range(-0.4, 0.4) * now)));
    return true;
}
