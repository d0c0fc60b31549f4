#include "tools/asset_gen/ground_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/asset_gen/asset_random.h"
#include "tools/asset_gen/palette.h"

namespace {

constexpr Rgb MOSS_DARK = hex(0x1f2d17);
constexpr Rgb MOSS = hex(0x34461f);
constexpr Rgb GRASS = hex(0x4f6a2a);
constexpr Rgb EARTH_DARK = hex(0x241a12);
constexpr Rgb EARTH = hex(0x3f2f1f);
constexpr Rgb LITTER = hex(0x5a4222);
constexpr Rgb PEBBLE = hex(0x6b6a62);

double smooth(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Value noise on a lattice of `cells` by `cells` that wraps at the picture's edges, so the picture tiles.
class WrappedNoise {
public:
    WrappedNoise(AssetRandom& rng, int cells) : _cells(cells), _values(static_cast<size_t>(cells * cells)) {
        for (double& v : _values) v = rng.unit();
    }
    // u, v in lattice cells; any real, wrapped.
    double at(double u, double v) const {
        int x0 = static_cast<int>(std::floor(u));
        int y0 = static_cast<int>(std::floor(v));
        double fx = u - x0, fy = v - y0;
        fx = fx * fx * (3.0 - 2.0 * fx);
        fy = fy * fy * (3.0 - 2.0 * fy);
        double a = lattice(x0, y0), b = lattice(x0 + 1, y0);
        double c = lattice(x0, y0 + 1), d = lattice(x0 + 1, y0 + 1);
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
    }
    int cells() const { return _cells; }

private:
    double lattice(int x, int y) const {
        x = ((x % _cells) + _cells) % _cells;
        y = ((y % _cells) + _cells) % _cells;
        return _values[static_cast<size_t>(y * _cells + x)];
    }
    int _cells;
    std::vector<double> _values;
};

// Octaves whose lattices all divide the picture, weighted toward the coarse ones; about [0, 1].
double fbm(const std::vector<WrappedNoise>& octaves, double x, double y, int side) {
    double sum = 0.0, weight = 0.0, amp = 1.0;
    for (const WrappedNoise& n : octaves) {
        double k = static_cast<double>(n.cells()) / side;
        sum += amp * n.at(x * k, y * k);
        weight += amp;
        amp *= 0.5;
    }
    return sum / weight;
}

struct Canvas {
    int side;
    std::vector<Rgb> px;
    Rgb& at(int x, int y) {
        x = ((x % side) + side) % side;
        y = ((y % side) + side) % side;
        return px[static_cast<size_t>(y * side + x)];
    }
    // A soft oval blended in, wrapping across the edges like everything else on the tile.
    void blob(double cx, double cy, double rx, double ry, double angle, Rgb colour, double alpha) {
        int reach = static_cast<int>(std::ceil(std::max(rx, ry))) + 1;
        double ca = std::cos(angle), sa = std::sin(angle);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                double px_ = std::floor(cx) + dx + 0.5 - cx, py_ = std::floor(cy) + dy + 0.5 - cy;
                double u = (px_ * ca + py_ * sa) / rx, v = (-px_ * sa + py_ * ca) / ry;
                double d = u * u + v * v;
                if (d >= 1.0) continue;
                double a = alpha * (1.0 - smooth(0.55, 1.0, d));
                Rgb& p = at(static_cast<int>(std::floor(cx)) + dx, static_cast<int>(std::floor(cy)) + dy);
                p = p.mix(colour, a);
            }
    }
};

}  // namespace

void GroundArt::paint_tile(cairo_surface_t* surface, const AssetEntry& entry) {
    int side = entry.width;
    bool more_earth = entry.key == "more-earth";
    AssetRandom rng = AssetRandom::from_name(entry.logical);
    // The lattices divide the side, so each octave repeats exactly once across the tile.
    // Patches stay small against the tile, so its repeat reads as texture rather than as a pattern; the
    // terrain shader lays the broad patches.
    std::vector<WrappedNoise> patches{WrappedNoise(rng, 8), WrappedNoise(rng, 16), WrappedNoise(rng, 32)};
    std::vector<WrappedNoise> grain{WrappedNoise(rng, 64), WrappedNoise(rng, 128)};
    // Below this share of the patch noise the ground is bare earth.
    double earth_line = more_earth ? 0.58 : 0.44;

    Canvas canvas{side, std::vector<Rgb>(static_cast<size_t>(side * side))};
    std::vector<double> mossiness(static_cast<size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double patch = fbm(patches, x, y, side);
            double fine = fbm(grain, x, y, side);
            double moss = smooth(earth_line - 0.06, earth_line + 0.06, patch + (fine - 0.5) * 0.18);
            mossiness[static_cast<size_t>(y * side + x)] = moss;
            Rgb earth = EARTH_DARK.mix(EARTH, fine);
            Rgb green = MOSS_DARK.mix(MOSS, smooth(0.3, 0.8, fine));
            canvas.at(x, y) = earth.mix(green, moss).scaled(0.88 + 0.24 * fine);
        }

    // Litter first, then grass over the mossy parts, then a few pebbles on the earth.
    int litter = more_earth ? 900 : 600;
    for (int i = 0; i < litter; ++i) {
        double x = rng.unit() * side, y = rng.unit() * side;
        bool needle = rng.unit() < 0.6;
        double len = needle ? rng.range(3.0, 6.0) : rng.range(2.0, 3.5);
        double wid = needle ? 0.7 : len * rng.range(0.5, 0.8);
        Rgb tone = LITTER.mix(EARTH_DARK, rng.unit() * 0.6);
        canvas.blob(x, y, len, wid, rng.unit() * M_PI, tone, rng.range(0.45, 0.8));
    }
    int blades = more_earth ? 1800 : 3200;
    for (int i = 0; i < blades; ++i) {
        double x = rng.unit() * side, y = rng.unit() * side;
        int ix = static_cast<int>(x), iy = static_cast<int>(y);
        if (mossiness[static_cast<size_t>(iy * side + ix)] < rng.unit()) continue;
        Rgb tone = GRASS.mix(MOSS_DARK, rng.unit() * 0.5);
        // Blades lean a little, mostly upright, as seen from above and slightly south.
        canvas.blob(x, y, rng.range(1.8, 3.6), 0.6, M_PI / 2 + rng.range(-0.5, 0.5), tone,
                    rng.range(0.5, 0.9));
    }
    int pebbles = more_earth ? 70 : 40;
    for (int i = 0; i < pebbles; ++i) {
        double x = rng.unit() * side, y = rng.unit() * side;
        double r = rng.range(1.2, 2.6);
        canvas.blob(x + 0.6, y + 0.8, r, r * 0.8, 0.0, EARTH_DARK.scaled(0.6), 0.6);
        canvas.blob(x, y, r, r * 0.8, 0.0, PEBBLE.scaled(rng.range(0.7, 1.0)), 0.9);
    }

    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < side; ++x) {
            const Rgb& c = canvas.at(x, y);
            row[x] = (0xffu << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        }
    }
    cairo_surface_mark_dirty(surface);
}
