/*
 * Expands the engine's class macro for Resource, whose members are all inline.
 */
#include "engine/io/resource.h"

QCLASS_IMPL(Resource)
