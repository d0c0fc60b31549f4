#include "game/actors/lantern.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/canvas_item_material.h"
#include "engine/render/gradient.h"
#include "engine/render/gradient_texture2d.h"
#include "engine/scene/sprite2d.h"
#include "game/lighting/flickering_light.h"

QCLASS_IMPL(Lantern)

namespace {

const Color LIGHT_COLOR(1.0f, 0.82f, 0.58f);
constexpr double LIGHT_TEXTURE_SCALE = 1.4;
const Color GLOW_COLOR(1.0f, 0.86f, 0.6f);
constexpr double GLOW_SCALE = 0.35;

// A soft dot, white at the centre and clear at the rim, shared by every lantern's light and glow.
std::shared_ptr<Texture2D> soft_dot() {
    static std::shared_ptr<Texture2D> texture =
        GradientTexture2D::radial(std::make_shared<Gradient>(std::vector<Gradient::Stop>{
                                      {0.0f, Color(1, 1, 1, 1)}, {1.0f, Color(1, 1, 1, 0)}}),
                                  256);
    return texture;
}

}  // namespace

void Lantern::_bind(ClassInfo& info) {
    info.property("follow_sharpness", &Lantern::get_follow_sharpness, &Lantern::set_follow_sharpness);
    info.property("ground_bias", &Lantern::get_ground_bias, &Lantern::set_ground_bias);
    info.property("glow_opacity", &Lantern::get_glow_opacity, &Lantern::set_glow_opacity);
    info.property("target_position", &Lantern::get_target_position, &Lantern::set_target_position);
    info.property("lantern_visible", &Lantern::is_lantern_visible, &Lantern::set_lantern_visible);
}

Lantern::Lantern() = default;

void Lantern::set_follow_sharpness(double per_second) {
    if (std::isfinite(per_second)) _follow_sharpness = std::clamp(per_second, 1.0, 60.0);
}

void Lantern::set_ground_bias(double share) {
    if (std::isfinite(share)) _ground_bias = std::clamp(share, 0.0, 1.0);
}

void Lantern::set_glow_opacity(double opacity) {
    if (std::isfinite(opacity)) _glow_opacity = std::clamp(opacity, 0.0, 1.0);
}

void Lantern::set_target_position(Vector2 target) {
    // A point that is not finite would poison the easing for good; the last good target stands.
    if (target.is_finite()) _target_position = target;
}

void Lantern::_ready() {
    set_physics_interpolated(false);
    _ensure_children();
    snap();
}

void Lantern::_ensure_children() {
    _light = get_node_as<FlickeringLight>("Light");
    if (!_light) {
        _light = new FlickeringLight();
        _light->set_name("Light");
        _light->set_texture(soft_dot());
        _light->set_color(LIGHT_COLOR);
        _light->base_texture_scale = LIGHT_TEXTURE_SCALE;
        add_child(_light);
    }
    _glow = get_node_as<Sprite2D>("Glow");
    if (!_glow) {
        _glow = new Sprite2D();
        _glow->set_name("Glow");
        _glow->set_texture(soft_dot());
        _glow->set_scale(Vector2(GLOW_SCALE, GLOW_SCALE));
        _glow->set_self_modulate(GLOW_COLOR);
        // A glow is its own light: the night must not darken it.
        _glow->set_material(CanvasItemMaterial::shared(Material::BLEND_ADD, Material::LIGHT_MODE_UNSHADED));
        add_child(_glow);
    }
}

void Lantern::snap() {
    _hand = _target_position;
    _glow_visibility = _lantern_visible ? 1.0 : 0.0;
    _place();
}

void Lantern::_process(double delta) {
    // Closing a share of the distance that depends on the frame time keeps the easing the same at any
    // frame rate.
    double share = 1.0 - std::exp(-_follow_sharpness * delta);
    _hand = _hand + (_target_position - _hand) * static_cast<float>(share);
    double goal = _lantern_visible ? 1.0 : 0.0;
    double step = GLOW_FADE_RATE * delta;
    _glow_visibility = _glow_visibility < goal ? std::min(goal, _glow_visibility + step)
                                               : std::max(goal, _glow_visibility - step);
    _place();
}

void Lantern::_place() {
    // The glow breathes with the flame it sits on.
    const double strength = _light ? _light->strength : 1.0;
    if (_light) _light->set_position(Vector2(_hand.x, static_cast<float>(_hand.y * (1.0 - _ground_bias))));
    if (_glow) {
        _glow->set_position(_hand);
        Color c = _glow->get_modulate();
        c.a = static_cast<float>(_glow_opacity * _glow_visibility * strength);
        _glow->set_modulate(c);
    }
}
