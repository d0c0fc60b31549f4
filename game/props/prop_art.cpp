#include "game/props/prop_art.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/sprite2d.h"

namespace {

constexpr float SHADOW_WIDTH = 100.0f;

}  // namespace

std::shared_ptr<Texture2D> PropArt::SHADOW() {
    return ResourceLoader::load<Texture2D>(SHADOW_PATH);
}

Sprite2D* PropArt::sprite(std::shared_ptr<Texture2D> texture, float width, float span, Vector2 foot) {
    auto* s = new Sprite2D();
    s->set_texture(std::move(texture));
    s->set_texture_filter(Texture2D::FILTER_LINEAR_MIPMAP);
    s->set_centered(false);
    s->set_offset(-foot);
    float scale = 1.0f;
    if (span > 0.0f && std::isfinite(span) && std::isfinite(width)) {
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
