/*
 * Steps the generator and shapes its 32-bit outputs into reals, bounded whole numbers and
 * shuffles. Every draw goes through randi, so the number and order of calls decide all later
 * results.
 */
#include "engine/core/pcg32.h"

#include "engine/core/variant.h"

void Pcg32::set_seed(uint64_t seed, uint64_t stream) {
    _state = 0;
    // The low bit is forced on because the increment must be odd for the state to run through its
    // full period.
    _inc = (stream << 1u) | 1u;
    randi();
    _state += seed;
    randi();
}

uint32_t Pcg32::randi() {
    uint64_t old = _state;
    _state = old * 6364136223846793005ull + _inc;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

double Pcg32::randf() {
    return static_cast<double>(randi()) * (1.0 / 4294967296.0);
}

double Pcg32::randf_range(double a, double b) {
    return a + randf() * (b - a);
}

uint64_t Pcg32::bounded(uint64_t bound) {
    // Rejection below the largest multiple of `bound`, so every value is equally likely.
    if (bound <= (uint64_t(1) << 32)) {
        // This is 2^32 mod bound. For bound 6 it is 4, so draws 0 to 3 are retried and the
        // 4294967292 left divide evenly by 6.
        uint64_t threshold = ((uint64_t(1) << 32) - bound) % bound;
        for (;;) {
            uint64_t r = randi();
            if (r >= threshold) return r % bound;
        }
    }
    uint64_t threshold = (0 - bound) % bound;
    for (;;) {
        uint64_t r = (static_cast<uint64_t>(randi()) << 32) | randi();
        if (r >= threshold) return r % bound;
    }
}

int64_t Pcg32::randi_range(int64_t a, int64_t b) {
    if (a > b) std::swap(a, b);
    uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    // For the full 64-bit range, span + 1 would wrap to 0, which bounded cannot divide by.
    if (span == UINT64_MAX) return static_cast<int64_t>((static_cast<uint64_t>(randi()) << 32) | randi());
    return static_cast<int64_t>(static_cast<uint64_t>(a) + bounded(span + 1));
}

void Pcg32::shuffle(Array& items) {
    shuffle(items.items());
}
