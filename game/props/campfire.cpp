#include "game/props/campfire.h"

QCLASS_IMPL(Campfire)

void Campfire::_bind(ClassInfo& info) {
    info.property("out", &Campfire::out);
}
