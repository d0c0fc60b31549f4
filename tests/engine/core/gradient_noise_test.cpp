/*
 * Pins the gradient noise to exact values and checks its general behaviour: range, dependence on
 * the seed, smoothness, odd input and seamless tiling. The pinned values are compared bit by bit,
 * while the other tests sample many points and use tolerances.
 */
#include "engine/core/gradient_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Comparing bit patterns catches a change in the last digit and tells 0.0 from -0.0, which == on
// doubles would not. memcpy is the well-defined way to read them.
uint64_t bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

}  // namespace

// The forest's groves follow this noise on every peer: these values must never drift.
TEST(GradientNoise, ValuesArePinned) {
    GradientNoise grove(104729, 0.0028);
    struct Row {
        double x, y;
        uint64_t expected;
    };
    const Row rows[] = {
        {0, 0, 0x0000000000000000ull},
        {100.5, -200.25, 0x3fd9dfb1787d1442ull},
        {-4000, 2600, 0xbfb25e4ecf9a8978ull},
        {1234.5, 678.9, 0x3fbbd08a1a1b386eull},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_EQ(bits(grove.get_noise_2d(r.x, r.y)), r.expected);
    }
}

TEST(GradientNoise, StaysWithinAboutOneAndDependsOnTheSeed) {
    GradientNoise single(7, 1.0);
    single.fractal_type = GradientNoise::FRACTAL_NONE;
    GradientNoise fractal(7, 0.05);
    GradientNoise other(8, 0.05);
    double lo = 0, hi = 0;
    int differs = 0;
    for (int i = 0; i < 20000; ++i) {
        double x = i * 0.37, y = i * 0.71 + 3;
        // The single layer has frequency 1.0, so its coordinates are scaled down to step through
        // the field more finely.
        for (double v : {single.get_noise_2d(x * 0.1, y * 0.1), fractal.get_noise_2d(x, y)}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (fractal.get_noise_2d(x, y) != other.get_noise_2d(x, y)) ++differs;
    }
    EXPECT_GE(lo, -1.0);
    EXPECT_LE(hi, 1.0);
    EXPECT_LT(lo, -0.6);  // the field really uses its range
    EXPECT_GT(hi, 0.6);
    // Two seeds may agree at a few points, so up to 5 percent of the 20000 samples are allowed to
    // match.
    EXPECT_GT(differs, 19000);
    // Smooth: close points give close values.
    EXPECT_NEAR(single.get_noise_2d(10.0, 10.0), single.get_noise_2d(10.001, 10.0), 0.01);
    // NaN and coordinates too large to map to a grid cell must read as 0 instead of spreading
    // through the caller's sums.
    EXPECT_EQ(single.get_noise_2d(std::numeric_limits<double>::quiet_NaN(), 0), 0.0);
    EXPECT_EQ(single.get_noise_2d(1e300, 0), 0.0);
}

TEST(GradientNoise, SeamlessFieldWrapsOnBothAxes) {
    GradientNoise smoke(3, 0.012);
    smoke.octaves = 4;
    const int size = 64;
    std::vector<float> field = smoke.get_seamless(size, size);
    ASSERT_EQ(field.size(), size_t(size * size));
    auto at = [&](int x, int y) { return field[static_cast<size_t>(y * size + x)]; };
    // The step across the seam is as small as a step inside the tile.
    double inner = 0, seam = 0;
    // Inner steps are taken between the first two columns and rows, seam steps between the last
    // and the first. A field that did not wrap would jump at the seam.
    for (int i = 0; i < size; ++i) {
        inner = std::max(inner, std::abs(double(at(1, i)) - at(0, i)));
        inner = std::max(inner, std::abs(double(at(i, 1)) - at(i, 0)));
        seam = std::max(seam, std::abs(double(at(size - 1, i)) - at(0, i)));
        seam = std::max(seam, std::abs(double(at(i, size - 1)) - at(i, 0)));
    }
    EXPECT_LT(seam, inner * 3 + 0.02);
    for (float v : field) {
        EXPECT_GE(v, -1.0f);
        EXPECT_LE(v, 1.0f);
    }
    // A zero side gives an empty field.
    EXPECT_EQ(smoke.get_seamless(0, 5).size(), 0u);
}
