#include "game/lighting/flickering_light.h"

#include <cmath>

#include "engine/core/clock.h"

QCLASS_IMPL(FlickeringLight)

void FlickeringLight::_bind(ClassInfo& info) {
    info.property("base_energy", &FlickeringLight::base_energy);
    info.property("base_texture_scale", &FlickeringLight::base_texture_scale);
    info.property("flicker_amount", &FlickeringLight::flicker_amount);
    info.property("radius_response", &FlickeringLight::radius_response);
    info.property("response_speed", &FlickeringLight::response_speed);
    info.property("sample_interval", &FlickeringLight::sample_interval);
    info.property("strength", &FlickeringLight::strength);
}

void FlickeringLight::_ready() {
    // Each light keeps its own generator, so flames never draw from the shared one. Lights started within
    // the same microsecond (a scene's lights enter together) would share a clock seed and flicker in step,
    // so the instance picks the stream.
    _rng.set_seed(Clock::get_ticks_usec(), get_instance_id());
    _mirrors.clear();
    for (Node* child : get_children()) {
        auto* light = dynamic_cast<PointLight2D*>(child);
        if (!light) continue;
        // Looks are handed over once; later changes of this light's colour stay here.
        light->set_texture(get_texture());
        light->set_color(get_color());
        light->set_blend_mode(get_blend_mode());
        _mirrors.push_back(light);
    }
    _apply();
}

void FlickeringLight::_process(double delta) {
    _sample_remaining -= delta;
    if (_sample_remaining <= 0.0) {
        _sample_remaining = _rng.randf_range(sample_interval.x, sample_interval.y);
        _target_strength = _rng.randf_range(1.0 - flicker_amount, 1.0 + flicker_amount);
    }
    // An exponential approach, so the flame settles at the same pace at any frame rate.
    strength += (_target_strength - strength) * (1.0 - std::exp(-response_speed * delta));
    _apply();
}

void FlickeringLight::_apply() {
    const double energy = base_energy * strength;
    const double reach = base_texture_scale * (1.0 + (strength - 1.0) * radius_response);
    set_energy(energy);
    set_texture_scale(reach);
    for (const ObjectRef<PointLight2D>& mirror : _mirrors) {
        PointLight2D* light = mirror.get();
        if (!light) continue;
        light->set_energy(energy);
        light->set_texture_scale(reach);
    }
}
