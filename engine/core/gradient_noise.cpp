#include "engine/core/gradient_noise.h"

#include <algorithm>
#include <cmath>

namespace {

// (sqrt(3) - 1) / 2 and (3 - sqrt(3)) / 6, written out so no build computes them differently.
constexpr double SKEW = 0.36602540378443864676;
constexpr double UNSKEW = 0.21132486540518711775;

// Twelve directions around the circle, as the classic simplex noise uses.
constexpr double GRADIENTS[12][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0},
                                     {1, 0}, {-1, 0}, {0, 1},  {0, -1},  {0, 1}, {0, -1}};

int corner_gradient(int32_t seed, int64_t ix, int64_t iy) {
    uint32_t h = static_cast<uint32_t>(seed);
    h ^= static_cast<uint32_t>(ix) * 501125321u;
    h ^= static_cast<uint32_t>(iy) * 1136930381u;
    h *= 0x27d4eb2du;
    h ^= h >> 15;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return static_cast<int>(h % 12u);
}

double corner(int32_t seed, int64_t ix, int64_t iy, double dx, double dy) {
    double t = 0.5 - dx * dx - dy * dy;
    if (t <= 0.0) return 0.0;
    const double* g = GRADIENTS[corner_gradient(seed, ix, iy)];
    t *= t;
    return t * t * (g[0] * dx + g[1] * dy);
}

}  // namespace

double GradientNoise::simplex(int32_t seed, double x, double y) {
    if (!(std::abs(x) < 1e15) || !(std::abs(y) < 1e15)) return 0.0;
    double s = (x + y) * SKEW;
    double fi = std::floor(x + s);
    double fj = std::floor(y + s);
    double t = (fi + fj) * UNSKEW;
    double x0 = x - (fi - t);
    double y0 = y - (fj - t);
    int64_t i = static_cast<int64_t>(fi);
    int64_t j = static_cast<int64_t>(fj);
    int64_t i1 = x0 > y0 ? 1 : 0;
    int64_t j1 = 1 - i1;
    double x1 = x0 - static_cast<double>(i1) + UNSKEW;
    double y1 = y0 - static_cast<double>(j1) + UNSKEW;
    double x2 = x0 - 1.0 + 2.0 * UNSKEW;
    double y2 = y0 - 1.0 + 2.0 * UNSKEW;
    double n = corner(seed, i, j, x0, y0) + corner(seed, i + i1, j + j1, x1, y1) +
               corner(seed, i + 1, j + 1, x2, y2);
    return 70.0 * n;
}

double GradientNoise::get_noise_2d(double x, double y) const {
    // Far or non-finite points answer 0 instead of overflowing the lattice index.
    if (!(std::abs(x * frequency) < 1e12) || !(std::abs(y * frequency) < 1e12)) return 0.0;
    x *= frequency;
    y *= frequency;
    if (fractal_type == FRACTAL_NONE || octaves <= 1) return simplex(seed, x, y);
    // Each octave gets its own seed so the layers do not line up; the sum is scaled back into -1..1.
    double amplitude = 1.0;
    double total_amplitude = 0.0;
    double sum = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += simplex(seed + o, x, y) * amplitude;
        total_amplitude += amplitude;
        x *= lacunarity;
        y *= lacunarity;
        amplitude *= gain;
    }
    return total_amplitude > 0.0 ? sum / total_amplitude : 0.0;
}

std::vector<float> GradientNoise::get_seamless(int width, int height) const {
    std::vector<float> out;
    if (width <= 0 || height <= 0) return out;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const double w = width;
    const double h = height;
    for (int y = 0; y < height; ++y) {
        double fy = y / h;
        for (int x = 0; x < width; ++x) {
            double fx = x / w;
            double w00 = (1.0 - fx) * (1.0 - fy);
            double w10 = fx * (1.0 - fy);
            double w01 = (1.0 - fx) * fy;
            double w11 = fx * fy;
            double v = w00 * get_noise_2d(x, y) + w10 * get_noise_2d(x - w, y) +
                       w01 * get_noise_2d(x, y - h) + w11 * get_noise_2d(x - w, y - h);
            // Blending independent samples flattens the middle of the tile; dividing by the spread of the
            // weights keeps the contrast even across it.
            double spread = std::sqrt(w00 * w00 + w10 * w10 + w01 * w01 + w11 * w11);
            out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<float>(std::clamp(v / spread, -1.0, 1.0));
        }
    }
    return out;
}
