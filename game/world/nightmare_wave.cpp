#include "game/world/nightmare_wave.h"

QCLASS_IMPL(NightmareWave)

void NightmareWave::_bind(ClassInfo& info) {
    info.property("level", &NightmareWave::level);
}

void NightmareWave::start(bool /*reinforcements*/) {
    // Gap: the wave's plan and the spawning of its creatures belong to the Nightmare wave's own build.
}
