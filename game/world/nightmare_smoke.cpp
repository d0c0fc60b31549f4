/*
 * Fades a shaded polygon in and out with the realm by driving one shader parameter. Each change of
 * intensity goes through _write, which stores it, hands it to the material and switches the
 * drawing on or off. _ready must copy the material before its first _write, or the value would
 * land in the shared one.
 */
#include "game/world/nightmare_smoke.h"

#include <algorithm>

#include "engine/render/shader_material.h"
#include "engine/scene/tween.h"
#include "game/services/services.h"

QCLASS_IMPL(NightmareSmoke)

void NightmareSmoke::_bind(ClassInfo& info) {
    info.property("rise_seconds", &NightmareSmoke::get_rise_seconds, &NightmareSmoke::set_rise_seconds);
    info.property("clear_seconds", &NightmareSmoke::get_clear_seconds, &NightmareSmoke::set_clear_seconds);
}

void NightmareSmoke::set_rise_seconds(double seconds) {
    _rise_seconds = std::clamp(seconds, 0.05, 5.0);
}

void NightmareSmoke::set_clear_seconds(double seconds) {
    _clear_seconds = std::clamp(seconds, 0.05, 5.0);
}

std::shared_ptr<ShaderMaterial> NightmareSmoke::get_shader_material() const {
    return std::dynamic_pointer_cast<ShaderMaterial>(get_material());
}

void NightmareSmoke::_ready() {
    if (std::shared_ptr<ShaderMaterial> own = get_shader_material()) set_material(own->duplicate());
    DimensionManager* realms = Services::dimension_manager(get_tree());
    if (realms) realms->realm_changed.connect(this, &NightmareSmoke::_on_realm_changed);
    // The first value is set without a fade, so fog made during the Nightmare starts full.
    _write(realms && realms->current_realm() == DimensionManager::NIGHTMARE ? 1.0 : 0.0);
}

void NightmareSmoke::_write(double intensity) {
    _intensity = intensity;
    if (std::shared_ptr<ShaderMaterial> material = get_shader_material())
        material->set_shader_parameter("intensity", intensity);
    set_visible(intensity > SHOWN_ABOVE);
}

void NightmareSmoke::_on_realm_changed(DimensionManager::Realm realm) {
    // Two running tweens would both write the intensity, so the old one ends first.
    if (_animation) _animation->kill();
    show();
    _animation = create_tween();
    if (!_animation) return;
    const bool rising = realm == DimensionManager::NIGHTMARE;
    _animation
        ->tween_method([this](const Variant& v) { _write(v.to_float()); }, _intensity, rising ? 1.0 : 0.0,
                       rising ? _rise_seconds : _clear_seconds)
        ->set_trans(Tween::TRANS_SINE)
        ->set_ease(Tween::EASE_IN_OUT);
}
