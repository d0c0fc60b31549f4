#pragma once

#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/scene/canvas_layer.h"
#include "game/services/dimension_manager.h"

class Campfire;
class ColorRect;
class FollowCamera;
class ImageTexture;
class ShaderMaterial;
class Tween;
class WorldTheme;

// The overlay over the world, child "WorldAtmosphere" of the world root: one full-screen rectangle
// "Overlay" whose shader lays a colour tint, drifting smoke (thicker in the Nightmare, thinner around the
// burning fire), rain and gusts that hurry the smoke over the picture. Its shader's parameters keep their
// defaults until a theme is applied; the weather calls `set_rain` and `play_gust`.
class WorldAtmosphere : public CanvasLayer {
    QCLASS(WorldAtmosphere, CanvasLayer)
public:
    static constexpr int LAYER = 5;
    // Seconds to fade rain in or out.
    static constexpr double RAIN_FADE = 2.5;
    // The extra drift at full gust, in multiples of the wind.
    static constexpr double GUST_DRIVE = 16.0;
    // Seconds for a full gust to die away.
    static constexpr double GUST_SECONDS = 1.6;
    // Seconds for the smoke to thicken or thin to a new realm's.
    static constexpr double SMOKE_SECONDS = 1.2;
    // The dawn fade of the overlay, after the dawn show covers the screen.
    static constexpr double DAWN_FADE_SECONDS = 0.8;
    static constexpr const char* SHADER = "assets/shaders/world_atmosphere";
    // The smoke's pattern: seamless gradient noise.
    static constexpr int NOISE_SIZE = 512;
    static constexpr double NOISE_FREQUENCY = 0.012;
    static constexpr int NOISE_OCTAVES = 4;

    WorldAtmosphere();

    // The pattern of the smoke, built once for the whole game and shared (the Nightmare's fog draws it too).
    static std::shared_ptr<ImageTexture> noise_texture();

    // Called by the world root before the atmosphere enters the tree.
    void setup(FollowCamera* camera, Campfire* fire);
    void apply_theme(std::shared_ptr<WorldTheme> theme);
    // The present `smoke_opacity` of the shader.
    double smoke_opacity() const;
    // From the weather: rain begins or stops falling, and a gust blows.
    void set_rain(bool falling);
    void play_gust();
    // The dawn of the last night: the overlay fades out, at once when quiet.
    void daylight(bool quiet);

    // The applied theme, none at first.
    std::shared_ptr<WorldTheme> theme;

    double get_rain() const { return _rain; }
    double get_gust() const { return _gust; }
    Vector2 get_drift() const { return _drift; }
    ColorRect* get_overlay() const { return _overlay; }
    const std::shared_ptr<ShaderMaterial>& get_material() const { return _material; }

    void _ready() override;
    void _process(double delta) override;

private:
    double _realm_opacity(DimensionManager::Realm realm) const;
    void _on_realm_changed(DimensionManager::Realm realm);
    void _set(const char* parameter, const Variant& value);
    void _write_rain(double rain);
    static void _stop(std::shared_ptr<Tween>& tween);
    // In place of `slot`'s running animation: after `wait` seconds, `write` moves linearly from `from`
    // to `to` over `seconds`.
    void _animate(std::shared_ptr<Tween>& slot, double wait, double from, double to, double seconds,
                  std::function<void(double)> write);

    ObjectRef<FollowCamera> _camera;
    ObjectRef<Campfire> _fire;
    ColorRect* _overlay = nullptr;
    std::shared_ptr<ShaderMaterial> _material;
    Vector2 _drift;
    double _gust = 0.0;
    double _rain = 0.0;
    std::shared_ptr<Tween> _rain_fade;
    std::shared_ptr<Tween> _dawn;
    std::shared_ptr<Tween> _thickness;
};
