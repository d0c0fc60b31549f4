/*
 * Publishes the light's settings as named properties, each paired with its getter and setter, so
 * they can be read and written by name. Texture and blend mode are not among them and go through
 * their C++ accessors.
 */
#include "engine/scene/point_light2d.h"

QCLASS_IMPL(PointLight2D)

void PointLight2D::_bind(ClassInfo& info) {
    info.property("enabled", &PointLight2D::is_enabled, &PointLight2D::set_enabled);
    info.property("texture_scale", &PointLight2D::get_texture_scale, &PointLight2D::set_texture_scale);
    info.property("color", &PointLight2D::get_color, &PointLight2D::set_color);
    info.property("energy", &PointLight2D::get_energy, &PointLight2D::set_energy);
    info.property("offset", &PointLight2D::get_offset, &PointLight2D::set_offset);
    info.property("range_item_cull_mask", &PointLight2D::get_item_cull_mask,
                  &PointLight2D::set_item_cull_mask);
    info.property("shadow_enabled", &PointLight2D::is_shadow_enabled, &PointLight2D::set_shadow_enabled);
}
