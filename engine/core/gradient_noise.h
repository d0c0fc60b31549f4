#pragma once

#include <cstdint>
#include <vector>

// Seeded 2D gradient noise of the simplex kind, single or fractal (fractional Brownian motion). Values lie
// in about -1..1. Only additions, multiplications and floor are used, so every build and every peer gets
// the same value bit for bit for the same settings and point.
class GradientNoise {
public:
    enum FractalType { FRACTAL_NONE, FRACTAL_FBM };

    int32_t seed = 0;
    double frequency = 0.01;
    FractalType fractal_type = FRACTAL_FBM;
    int octaves = 5;
    double lacunarity = 2.0;
    double gain = 0.5;

    GradientNoise() = default;
    explicit GradientNoise(int32_t p_seed, double p_frequency = 0.01)
        : seed(p_seed), frequency(p_frequency) {}

    double get_noise_2d(double x, double y) const;

    // A width x height field (row by row) that tiles without a seam on both axes: each sample blends the
    // noise at the point with its copies one period to the left and above.
    std::vector<float> get_seamless(int width, int height) const;

    // One octave of unscaled simplex noise at a point already multiplied by the frequency.
    static double simplex(int32_t seed, double x, double y);
};
