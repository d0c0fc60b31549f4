/*
 * Turns a wave level into capped growth factors for health, damage and speed.
 */
#include "game/actors/creature_wave.h"

#include <algorithm>

CreatureWave::Strength CreatureWave::strength(int64_t level) {
    const double g = static_cast<double>(std::max<int64_t>(0, level - 1));
    Strength s;
    // The caps are reached at level 57 for health, 48 for damage and 51 for speed.
    s.health = std::min(2.4, 1.0 + 0.025 * g);
    s.damage = std::min(1.7, 1.0 + 0.015 * g);
    s.speed = std::min(1.15, 1.0 + 0.003 * g);
    return s;
}
