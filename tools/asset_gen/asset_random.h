#pragma once

#include <cstdint>
#include <string_view>

// The generator's own seeded random numbers, so that every run writes the same bytes. It stays inside the
// tool (rather than using the engine's) so that generating assets never waits for the engine to compile.
class AssetRandom {
public:
    explicit AssetRandom(uint64_t seed, uint64_t stream = 0x5851f42d4c957f2dULL) : _inc((stream << 1u) | 1u) {
        next();
        _state += seed;
        next();
    }

    // A generator seeded from a name, so each asset draws its own numbers whatever order assets are made in.
    static AssetRandom from_name(std::string_view name, uint64_t salt = 0) {
        uint64_t h = 1469598103934665603ULL ^ salt;
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        return AssetRandom(h);
    }

    uint32_t next() {
        uint64_t old = _state;
        _state = old * 6364136223846793005ULL + _inc;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }

    // Uniform in [0, 1).
    double unit() { return next() * (1.0 / 4294967296.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform in [-1, 1).
    double signed_unit() { return unit() * 2.0 - 1.0; }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t _state = 0;
    uint64_t _inc;
};
