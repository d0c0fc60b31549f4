#pragma once

#include <cstdint>
#include <functional>

// The monotonic clock of the process. Tests replace its source to drive real-time waits.
class Clock {
public:
    static uint64_t get_ticks_msec() { return get_ticks_usec() / 1000; }
    static uint64_t get_ticks_usec();
    // A source answering microseconds; nullptr restores the system clock.
    static void set_source(std::function<uint64_t()> source);
    // Replaces the source with a manual one starting at `start_usec`, moved by `advance_manual`.
    static void use_manual(uint64_t start_usec = 0);
    static void advance_manual(uint64_t usec);
    static bool is_manual();
};
