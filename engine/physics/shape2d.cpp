/*
 * Expands the object system's class macro for the abstract shape base.
 */
#include "engine/physics/shape2d.h"

QCLASS_IMPL(Shape2D)
