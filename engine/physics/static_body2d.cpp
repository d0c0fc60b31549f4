/*
 * Expands the object system's class macro for the static body.
 */
#include "engine/physics/static_body2d.h"

QCLASS_IMPL(StaticBody2D)
