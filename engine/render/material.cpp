/*
 * Copies a plain material by carrying its blend and light modes over.
 */
#include "engine/render/material.h"

QCLASS_IMPL(Material)

std::shared_ptr<Material> Material::_duplicate() const {
    auto copy = std::make_shared<Material>();
    _copy_modes_to(*copy);
    return copy;
}
