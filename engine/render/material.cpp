#include "engine/render/material.h"

QCLASS_IMPL(Material)
