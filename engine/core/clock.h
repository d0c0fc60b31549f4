#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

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

    // The local date and time, such as "2026-12-31T23:59:07": year, month and day joined by "-", "T", then
    // hours, minutes and seconds joined by ":", each field zero-padded, no time zone.
    static std::string local_datetime_text();
    static std::string local_datetime_text(std::time_t when);
};
