#pragma once

#include <memory>

#include "engine/scene/polygon2d.h"
#include "game/services/dimension_manager.h"

class ShaderMaterial;
class Tween;

// The Nightmare's fog over the world: a shaded polygon whose `intensity` rises when the Nightmare comes
// and clears when it ends. The world scene has two, "NightmareSmoke" and "NightmareFogVeil"; each takes its
// own copy of its material at start, so the two never write each other's values.
class NightmareSmoke : public Polygon2D {
    QCLASS(NightmareSmoke, Polygon2D)
public:
    // Below this the fog is not drawn at all.
    static constexpr double SHOWN_ABOVE = 0.001;

    // Settings, each held within 0.05 to 5 seconds.
    double get_rise_seconds() const { return _rise_seconds; }
    void set_rise_seconds(double seconds);
    double get_clear_seconds() const { return _clear_seconds; }
    void set_clear_seconds(double seconds);

    // The present `intensity`: 0 no fog, 1 full.
    double get_intensity() const { return _intensity; }
    // This polygon's own material, once it has entered the tree.
    std::shared_ptr<ShaderMaterial> get_shader_material() const;

    void _ready() override;

    static void _bind(ClassInfo& info);

private:
    void _on_realm_changed(DimensionManager::Realm realm);
    void _write(double intensity);

    double _rise_seconds = 1.6;
    double _clear_seconds = 0.9;
    double _intensity = 0.0;
    std::shared_ptr<Tween> _animation;
};
