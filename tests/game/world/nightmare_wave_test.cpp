/*
 * Checks level scaling as plain tables: the static strength and plan functions are called for
 * chosen levels and compared with rows worked out beforehand, so no world, tree or frame is
 * needed. One further test sets the level through its property name.
 */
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
    // Per level above 1 the rows add 0.025 health, 0.015 damage and 0.003 speed. Level 48 would
    // give damage 1 + 47 * 0.015 = 1.705, so it reads 1.7.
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

// The name is a string the compiler can't check, so both the result and the field are tested.
TEST(NightmareWaveStrength, LevelArrivesByName) {
    NightmareWave wave;
    EXPECT_EQ(wave.level, 1);
    EXPECT_TRUE(wave.set("level", Variant(int64_t(12))));
    EXPECT_EQ(wave.level, 12);
}

namespace {

struct PlanRow {
    int level;
    int64_t weavers;
    int64_t packs;
    double hard;
    double insane;
};

}  // namespace

// The rows' edges of the plan: where a count steps up, where a share starts and where it stops.
TEST(NightmareWavePlan, CountsAndSharesStepAtTheRowEdges) {
    // Hard grows by 0.05 a level from 7, insane by 0.03 from 16: level 28 gives 13 * 0.03 = 0.39,
    // and 29 stops at 0.40 instead of 0.42.
    const PlanRow rows[] = {
        {-2, 5, 0, 0, 0},        {0, 5, 0, 0, 0},         {1, 5, 0, 0, 0},          {3, 5, 0, 0, 0},
        {4, 5, 2, 0, 0},         {5, 6, 2, 0, 0},         {6, 6, 2, 0, 0},          {7, 6, 2, 0.05, 0},
        {8, 6, 2, 0.10, 0},      {9, 8, 3, 0.15, 0},      {12, 8, 3, 0.30, 0},      {13, 9, 3, 0.35, 0},
        {14, 9, 5, 0.40, 0},     {15, 9, 5, 0.45, 0},     {16, 9, 5, 0.45, 0.03},   {17, 11, 5, 0.45, 0.06},
        {18, 11, 5, 0.45, 0.09}, {19, 11, 6, 0.45, 0.12}, {20, 11, 6, 0.45, 0.15},  {21, 12, 6, 0.45, 0.18},
        {23, 12, 6, 0.45, 0.24}, {24, 12, 8, 0.45, 0.27}, {25, 14, 8, 0.45, 0.30},  {28, 14, 8, 0.45, 0.39},
        {29, 14, 9, 0.45, 0.40}, {40, 14, 9, 0.45, 0.40}, {500, 14, 9, 0.45, 0.40},
    };
    for (const PlanRow& r : rows) {
        SCOPED_TRACE(r.level);
        const NightmareWave::Plan p = NightmareWave::plan(r.level);
        EXPECT_EQ(p.weavers, r.weavers);
        EXPECT_EQ(p.packs, r.packs);
        // Shares are floating-point and need a tolerance; the counts above must match exactly.
        EXPECT_NEAR(p.hard, r.hard, 1e-9);
        EXPECT_NEAR(p.insane, r.insane, 1e-9);
    }
}
