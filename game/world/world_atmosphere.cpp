/*
 * Drives one full-screen shader rectangle by writing named values to its material. `_ready` builds
 * the material and the rectangle, so a theme has to be applied after it for the colours to reach
 * the shader. From then on tweens move smoke, rain and fade, one slot for each so that they run
 * side by side, while `_process` sends drift, gust, view and the clearing round the fire. Values
 * pass through `_set`, which does nothing while there is no material.
 */
#include "game/world/world_atmosphere.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/gradient_noise.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "engine/ui/color_rect.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "game/ui/aubrel_show.h"
#include "game/world/follow_camera.h"
#include "game/world/world_theme.h"

QCLASS_IMPL(WorldAtmosphere)

WorldAtmosphere::WorldAtmosphere() {
    set_name("WorldAtmosphere");
}

// The static is filled on the first call, and later calls hand out the same texture.
std::shared_ptr<ImageTexture> WorldAtmosphere::noise_texture() {
    static const std::shared_ptr<ImageTexture> texture = [] {
        GradientNoise noise(0, NOISE_FREQUENCY);
        noise.octaves = NOISE_OCTAVES;
        const std::vector<float> field = noise.get_seamless(NOISE_SIZE, NOISE_SIZE);
        auto image = std::make_shared<Image>(NOISE_SIZE, NOISE_SIZE);
        std::vector<uint8_t>& bytes = image->data();
        for (size_t i = 0; i < field.size(); ++i) {
            // Noise around -1 to 1 becomes 0 to 1, so 0 gives 0.5 and the byte 128; the clamp
            // holds any overshoot inside a byte.
            const float v = std::clamp(field[i] * 0.5f + 0.5f, 0.0f, 1.0f);
            const auto grey = static_cast<uint8_t>(std::lround(v * 255.0f));
            bytes[i * 4 + 0] = bytes[i * 4 + 1] = bytes[i * 4 + 2] = grey;
            bytes[i * 4 + 3] = 255;
        }
        std::shared_ptr<ImageTexture> made = ImageTexture::create_from_image(image);
        made->set_filter(Texture2D::FILTER_LINEAR_MIPMAP);
        return made;
    }();
    return texture;
}

void WorldAtmosphere::setup(FollowCamera* camera, Campfire* fire) {
    _camera = ObjectRef<FollowCamera>(camera);
    _fire = ObjectRef<Campfire>(fire);
}

void WorldAtmosphere::_ready() {
    set_layer(LAYER);
    _material = ShaderMaterial::load(SHADER);
    _material->set_shader_texture("noise", noise_texture());
    _overlay = new ColorRect();
    _overlay->set_name("Overlay");
    _overlay->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    _overlay->set_material(_material);
    add_child(_overlay);
    _overlay->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect(this, &WorldAtmosphere::_on_realm_changed);
}

void WorldAtmosphere::_set(const char* parameter, const Variant& value) {
    if (_material) _material->set_shader_parameter(parameter, value);
}

void WorldAtmosphere::_stop(std::shared_ptr<Tween>& tween) {
    // Dropping the pointer alone would not stop a tween that something else still holds.
    if (tween) tween->kill();
    tween.reset();
}

double WorldAtmosphere::_realm_opacity(DimensionManager::Realm realm) const {
    if (!theme) return 0.0;
    // With a smoke of 0.4 and a `nightmare_smoke` of 1.5, the Nightmare gets 0.6 and other realms
    // 0.4.
    return theme->smoke_opacity * (realm == DimensionManager::NIGHTMARE ? theme->nightmare_smoke : 1.0);
}

// Read back from the material, so in mid-fade it gives the value on screen, from which
// `_on_realm_changed` starts the next fade.
double WorldAtmosphere::smoke_opacity() const {
    return _material ? _material->get_shader_parameter("smoke_opacity").to_float() : 0.0;
}

void WorldAtmosphere::apply_theme(std::shared_ptr<WorldTheme> applied) {
    if (!applied) return;
    theme = std::move(applied);
    _set("tint", theme->overlay_tint);
    _set("tint_strength", theme->overlay_strength);
    _set("smoke_color", theme->smoke_color);
    _set("smoke_scale", theme->smoke_scale);
    _set("clear_amount", theme->fire_clearing);
    _set("rain_color", theme->rain_color);
    const DimensionManager* realms = Services::dimension_manager(get_tree());
    _set("smoke_opacity", _realm_opacity(realms ? realms->current_realm() : DimensionManager::FOREST));
}

void WorldAtmosphere::_animate(std::shared_ptr<Tween>& slot, double wait, double from, double to,
                               double seconds, std::function<void(double)> write) {
    // The old tween must go first, or two would write the same parameter in turn.
    _stop(slot);
    slot = create_tween();
    if (!slot) return;
    if (wait > 0.0) slot->tween_interval(wait);
    slot->tween_method([write = std::move(write)](const Variant& v) { write(v.to_float()); }, from, to,
                       seconds)
        ->set_trans(Tween::TRANS_LINEAR);
}

void WorldAtmosphere::_on_realm_changed(DimensionManager::Realm realm) {
    if (!theme) return;
    _animate(_thickness, 0.0, smoke_opacity(), _realm_opacity(realm), SMOKE_SECONDS,
             [this](double v) { _set("smoke_opacity", v); });
}

void WorldAtmosphere::_write_rain(double rain) {
    // Kept here as well as in the shader, so that a fade cut short can be turned round from where
    // it stands.
    _rain = rain;
    _set("rain", rain);
}

void WorldAtmosphere::set_rain(bool falling) {
    // Rain stopped at 0.4 falls from 0.4 to 0, still over the full `RAIN_FADE`.
    _animate(_rain_fade, 0.0, _rain, falling ? 1.0 : 0.0, RAIN_FADE, [this](double v) { _write_rain(v); });
}

void WorldAtmosphere::play_gust() {
    // A second gust restarts the first rather than adding to it; `_process` wears it down.
    _gust = 1.0;
}

void WorldAtmosphere::daylight(bool quiet) {
    // Stopped even when quiet, since a running fade would overwrite the 0 written below.
    _stop(_dawn);
    if (quiet) {
        _set("fade", 0.0);
        return;
    }
    _animate(_dawn, AubrelShow::COVERED_AT, 1.0, 0.0, DAWN_FADE_SECONDS,
             [this](double v) { _set("fade", v); });
}

void WorldAtmosphere::_process(double delta) {
    FollowCamera* camera = _camera.get();
    if (!theme || !camera) return;
    _gust = std::max(0.0, _gust - delta / GUST_SECONDS);
    // Drift is summed frame by frame, so a gust changes the smoke's speed without making it jump:
    // 17 times the wind at full gust, 9 times at half.
    _drift += theme->smoke_wind * static_cast<float>(delta * (1.0 + _gust * GUST_DRIVE));
    _set("drift", _drift);
    _set("gust", _gust);
    _set("view_center", camera->get_screen_center_position());
    Vector2 zoom = camera->get_zoom();
    Vector2 screen = get_tree() ? get_tree()->get_root_viewport()->get_size() : Vector2();
    // Zooming in shows less of the world: 1280 pixels at zoom 2 span 640 units.
    _set("view_size", Vector2(screen.x / zoom.x, screen.y / zoom.y));
    Campfire* fire = _fire.get();
    if (fire && !fire->out && !fire->is_queued_for_deletion()) {
        _set("clear_point", fire->get_global_position());
        // A full fire clears its whole ward radius, one at half life 0.675 of it, and a dying one
        // still 0.35. The floor of 1 keeps the division off zero.
        const double share = 0.35 + 0.65 * fire->life / std::max(1.0, fire->max_life);
        _set("clear_radius", fire->ward_radius() * share);
    } else {
        _set("clear_radius", 0.0);
    }
}
