/*
 * Registers the occluder's light mask as a property read and written through its accessors.
 */
#include "engine/scene/light_occluder2d.h"

QCLASS_IMPL(LightOccluder2D)

void LightOccluder2D::_bind(ClassInfo& info) {
    info.property("occluder_light_mask", &LightOccluder2D::get_occluder_light_mask,
                  &LightOccluder2D::set_occluder_light_mask);
}
