/*
 * Pins the random generator's output for fixed seeds and checks the ranges, shuffling and shared
 * instance built on it. The pinned tests compare exact values, while the range test draws
 * thousands of times and allows for chance.
 */
#include "engine/core/pcg32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/core/random.h"
#include "engine/core/variant.h"

// Peers grow the same forest only while these streams never change: a failure here means a desync.
TEST(Pcg32, StreamsArePinned) {
    Pcg32 reference(42, 54);  // the generator's published demonstration seed and stream
    for (uint32_t expected : {0xa15c02b7u, 0x7b47f409u, 0xba1d3330u, 0x83d2f293u, 0xbfa4784bu, 0xcbed606eu})
        EXPECT_EQ(reference.randi(), expected);

    struct Row {
        uint64_t seed;
        uint32_t first[4];
    };
    const Row rows[] = {
        {0, {0x348a463fu, 0x4f205a1bu, 0x2946c488u, 0x805e36deu}},
        {1, {0x6bfaa1a9u, 0x28bbf808u, 0x7933284du, 0x8d9dd764u}},
        {104729, {0xae043bdfu, 0x9e03af25u, 0xebf5e843u, 0x94ae438fu}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seed);
        Pcg32 g(r.seed);
        for (uint32_t expected : r.first) EXPECT_EQ(g.randi(), expected);
    }

    // The calls share one stream, so their order matters: an extra draw would shift every value
    // after it. The first result is the seed's first pinned output divided by 2^32: 0xae043bdf
    // gives about 0.67975.
    Pcg32 g(104729);
    EXPECT_EQ(g.randf(), 0.67975210375152528);
    EXPECT_EQ(g.randf_range(0.82, 1.08), 0.98048336610663689);
    EXPECT_EQ(g.randi_range(0, 3), 3);
    EXPECT_EQ(g.randi_range(-5, 5), 5);
    EXPECT_EQ(g.randi_range(1, 3), 3);
}

TEST(Pcg32, DrawsStayInTheirRanges) {
    Pcg32 g(7);
    int seen[4] = {};
    for (int i = 0; i < 4000; ++i) {
        double u = g.randf();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        double r = g.randf_range(0.82, 1.08);
        ASSERT_GE(r, 0.82);
        ASSERT_LT(r, 1.08);
        int64_t k = g.randi_range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 3);
        ++seen[k];
        ASSERT_EQ(g.randi_range(5, 5), 5);
        // Bounds given in the wrong order are accepted and cover the same range, 1 to 3.
        int64_t swapped = g.randi_range(3, 1);
        ASSERT_GE(swapped, 1);
        ASSERT_LE(swapped, 3);
    }
    // Four values over 4000 draws average 1000 each, so 800 leaves room for chance.
    for (int count : seen) EXPECT_GT(count, 800);  // both ends included, roughly even
    int64_t wide = g.randi_range(INT64_MIN, INT64_MAX);
    (void)wide;  // the full 64-bit span must not overflow
}

TEST(Pcg32, ShuffleIsAReproduciblePermutation) {
    std::vector<int> a(20);
    std::iota(a.begin(), a.end(), 0);
    std::vector<int> b = a;
    Pcg32 ga(99), gb(99);
    ga.shuffle(a);
    gb.shuffle(b);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 0);
    // Equal once sorted means nothing was lost or doubled; the next check rules out a shuffle that
    // does nothing.
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(a, expected);

    Array items{1, 2, 3, 4, 5};
    Pcg32 gc(3);
    gc.shuffle(items);
    EXPECT_EQ(items.size(), 5);
    for (int v = 1; v <= 5; ++v) EXPECT_TRUE(items.has(v));
}

TEST(Random, SharedGeneratorIsSeededForEachTest) {
    // The test environment seeds the shared generator before every test, so this draw repeats.
    uint32_t first = Random::shared().randi();
    // Must match the seed the test environment uses, or the draw would not repeat.
    Random::seed_shared(12345);
    EXPECT_EQ(Random::shared().randi(), first);
    // Output seeded from entropy cannot be predicted, so this only checks that seeding and drawing
    // run.
    Random::seed_shared_from_entropy();
    Random::shared().randi();
}
