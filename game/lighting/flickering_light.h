#pragma once

#include <vector>

#include "engine/core/pcg32.h"
#include "engine/scene/point_light2d.h"

// A point light that flickers like a flame: its strength chases a target redrawn every few hundredths of a
// second, and the point lights placed under it show the same flicker. The owner steers `base_energy`,
// `base_texture_scale` and `flicker_amount` and may read `strength` (the lantern's glow follows it).
class FlickeringLight : public PointLight2D {
    QCLASS(FlickeringLight, PointLight2D)
public:
    // Flames light the ground and the actors (the first light mask) and the props standing in the forest,
    // which draw on the second, so that a bush beside the fire is not left a black shape.
    static constexpr int LIT_MASKS = 1 | 2;

    FlickeringLight() { set_item_cull_mask(LIT_MASKS); }

    // The energy the light flickers around; its owner may change it at any time.
    double base_energy = 1.0;
    // The reach the light flickers around.
    double base_texture_scale = 1.0;
    // Targets are drawn within 1 - amount to 1 + amount.
    double flicker_amount = 0.1;
    // The share of the energy's relative change that the reach follows.
    double radius_response = 0.35;
    // How fast the strength follows its target, per second.
    double response_speed = 10.0;
    // The least and the most seconds before a new target is drawn.
    Vector2 sample_interval{0.06f, 0.14f};
    // The present flicker factor.
    double strength = 1.0;

    void _ready() override;
    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _apply();

    Pcg32 _rng;
    double _sample_remaining = 0.0;
    double _target_strength = 1.0;
    std::vector<ObjectRef<PointLight2D>> _mirrors;
};
