#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class Array;

// The PCG32 generator (XSH-RR output over a 64-bit linear congruential state). The same seed yields the
// same stream on every platform and build, which is what lets every peer grow the same forest; nothing here
// touches std:: distributions, whose results differ between standard libraries.
class Pcg32 {
public:
    static constexpr uint64_t DEFAULT_STREAM = 1442695040888963407ull;

    explicit Pcg32(uint64_t seed = 0, uint64_t stream = DEFAULT_STREAM) { set_seed(seed, stream); }

    void set_seed(uint64_t seed, uint64_t stream = DEFAULT_STREAM);
    uint64_t get_state() const { return _state; }

    // A whole number over the full 32-bit range.
    uint32_t randi();
    // A real u uniform in [0, 1).
    double randf();
    // a + u * (b - a) with u from `randf`.
    double randf_range(double a, double b);
    // A whole number uniform over a..b, both ends included (the ends may come in either order).
    int64_t randi_range(int64_t a, int64_t b);

    // Fisher-Yates from the last item down, each swap partner drawn with `randi_range(0, i)`.
    template <class T>
    void shuffle(std::vector<T>& items) {
        for (size_t i = items.size(); i > 1; --i) {
            size_t j = static_cast<size_t>(randi_range(0, static_cast<int64_t>(i - 1)));
            std::swap(items[i - 1], items[j]);
        }
    }
    void shuffle(Array& items);

private:
    uint64_t bounded(uint64_t bound);  // uniform in [0, bound), bound >= 1

    uint64_t _state = 0;
    uint64_t _inc = 0;
};
