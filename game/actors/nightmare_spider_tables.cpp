#include "game/actors/nightmare_spider.h"
#include "game/actors/nightmare_spider_tables.h"

using namespace NightmareSpiderTables;

// The four breeds: a large biter, a small fast pack biter, and two spitters (the web spitter's shot holds a
// player instead of hurting).
const std::array<NightmareSpider::BreedStats, NightmareSpider::BREED_COUNT> NightmareSpider::BREEDS = {{
    // health, speed, reach, lunge, bite, experience, radius, width, lift, bar, glare, eyes
    {60, 67.0, 44.0, 16.0, 18, 20, 12.0, 100.0, -20.0, -60.0, Color(0.85f, 0.4f, 1.0f), SHEET_EYES},
    {18, 150.0, 24.0, 9.0, 8, 5, 5.0, 38.0, -7.0, -30.0, Color(1.0f, 0.3f, 0.18f), SHEET_EYES},
    {45, 78.0, 300.0, 0.0, 12, 25, 10.0, 78.0, -18.0, -65.0, Color(0.45f, 1.0f, 0.18f), SHEET_EYES},
    {45, 78.0, 300.0, 0.0, 0, 25, 10.0, 78.0, -18.0, -65.0, Color(1.0f, 1.0f, 1.0f), SHEET_EYES},
}};

const std::array<NightmareSpider::VariantScale, NightmareSpider::VARIANT_COUNT> NightmareSpider::VARIANTS = {{
    // size, health, bite, experience, speed
    {1.0, 1.0, 1.0, 1.0, 1.0},
    {1.3, 1.7, 1.4, 2.0, 1.06},
    {1.55, 2.6, 1.9, 3.5, 1.14},
}};

const std::array<std::array<const char*, NightmareSpider::VARIANT_COUNT>, NightmareSpider::BREED_COUNT>
    NightmareSpiderTables::ART = {{
        {"purple", "green", "red"},
        {"black", "grey", "red"},
        {"green", "grey", "red"},
        {"grey", "black", "purple"},
    }};

const std::array<NightmareSpider::Sheet, NightmareSpider::SHEET_COUNT> NightmareSpider::SHEETS = {{
    {"Walk", 6},
    {"Idle", 7},
    {"Attack", 7},
    {"GetHit", 7},
    {"Die", 9},
}};
