#include "game/world/nightmare_wave.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"

QCLASS_IMPL(NightmareWave)

void NightmareWave::_bind(ClassInfo& info) {
    info.property("level", &NightmareWave::level);
}

void NightmareWave::start(bool /*reinforcements*/) {
    // Gap: the wave's plan and the spawning of its creatures belong to the Nightmare wave's own build;
    // its start builds the route grid afresh (`_build_grid`) before it scans the grid for spawn cells.
}

NightmareWave::Strength NightmareWave::strength(int64_t level) {
    const double g = static_cast<double>(std::max<int64_t>(0, level - 1));
    Strength s;
    s.health = std::min(2.4, 1.0 + 0.025 * g);
    s.damage = std::min(1.7, 1.0 + 0.015 * g);
    s.speed = std::min(1.15, 1.0 + 0.003 * g);
    return s;
}
