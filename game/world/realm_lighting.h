#pragma once

#include <memory>

#include "engine/scene/canvas_modulate.h"
#include "game/services/dimension_manager.h"

class Tween;
class WorldTheme;

// The realm tint of the world canvas, node "RealmLighting" of the world scene: a violet night in the
// forest, a darker one in the Nightmare, warm daylight once the last night is survived. It multiplies the
// world's layer only, so the interface and the overlays above the world keep their colours. The world
// root reaches it by its name.
class RealmLighting : public CanvasModulate {
    QCLASS(RealmLighting, CanvasModulate)
public:
    // Seconds of the dawn show before it covers the screen, and the fade to day after that.
    static constexpr double DAWN_FADE_SECONDS = 0.8;

    RealmLighting();

    // Settings; the theme replaces the three colours at start-up.
    Color forest_color = Color::hex_rgb(0x5a5a7a);
    Color nightmare_color = Color::hex_rgb(0x3f2a5c);
    Color day_color = Color::hex_rgb(0xfff6e4);
    double get_transition_seconds() const { return _transition_seconds; }
    // Held within 0.05 to 3 seconds.
    void set_transition_seconds(double seconds);

    // Takes the theme's colours and shows the present realm's at once.
    void apply_theme(const WorldTheme& theme);
    // The dawn of the last night: day from now on, at once when quiet (a restored daylight), else after
    // the dawn show covers the screen and a fade.
    void daylight(bool quiet);
    bool is_day() const { return _day; }

    void _ready() override;

    static void _bind(ClassInfo& info);

private:
    Color _colour_of(DimensionManager::Realm realm) const;
    DimensionManager::Realm _realm() const;
    void _on_realm_changed(DimensionManager::Realm realm);
    void _stop();

    double _transition_seconds = 0.8;
    bool _day = false;
    std::shared_ptr<Tween> _animation;
};
