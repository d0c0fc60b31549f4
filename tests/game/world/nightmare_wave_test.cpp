#include "game/world/nightmare_wave.h"

#include <gtest/gtest.h>

namespace {

struct StrengthRow {
    int level;
    double health;
    double damage;
    double speed;
};

}  // namespace

// Each part grows from level 1 and stops at its own ceiling; the rows are the levels where that shows.
TEST(NightmareWaveStrength, GrowsFromLevelOneAndStopsAtEachCeiling) {
    const StrengthRow rows[] = {
        {-3, 1.0, 1.0, 1.0},       {0, 1.0, 1.0, 1.0},        {1, 1.0, 1.0, 1.0},
        {2, 1.025, 1.015, 1.003},  {5, 1.1, 1.06, 1.012},     {10, 1.225, 1.135, 1.027},
        {20, 1.475, 1.285, 1.057}, {30, 1.725, 1.435, 1.087}, {47, 2.15, 1.69, 1.138},
        {48, 2.175, 1.7, 1.141},   {50, 2.225, 1.7, 1.147},   {51, 2.25, 1.7, 1.15},
        {56, 2.375, 1.7, 1.15},    {57, 2.4, 1.7, 1.15},      {200, 2.4, 1.7, 1.15},
    };
    for (const StrengthRow& r : rows) {
        SCOPED_TRACE(r.level);
        const NightmareWave::Strength s = NightmareWave::strength(r.level);
        EXPECT_NEAR(s.health, r.health, 1e-9);
        EXPECT_NEAR(s.damage, r.damage, 1e-9);
        EXPECT_NEAR(s.speed, r.speed, 1e-9);
    }
}

TEST(NightmareWaveStrength, LevelArrivesByName) {
    NightmareWave wave;
    EXPECT_EQ(wave.level, 1);
    EXPECT_TRUE(wave.set("level", Variant(int64_t(12))));
    EXPECT_EQ(wave.level, 12);
}
