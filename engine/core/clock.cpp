/*
 * Answers tick readings from the manual counter when manual mode is on, else from the installed
 * source, else from the steady clock. One static state holds that choice for every caller. The
 * date text reads the wall clock instead, so manual time does not move it.
 */
#include "engine/core/clock.h"

#include <fmt/format.h>

#include <chrono>

namespace {

struct ClockState {
    std::function<uint64_t()> source;
    bool manual = false;
    uint64_t manual_usec = 0;
};

ClockState& state() {
    static ClockState s;
    return s;
}

uint64_t system_usec() {
    // Set on the first call, so system ticks count from the first reading that gets here.
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count());
}

}  // namespace

uint64_t Clock::get_ticks_usec() {
    ClockState& s = state();
    if (s.manual) return s.manual_usec;
    return s.source ? s.source() : system_usec();
}

void Clock::set_source(std::function<uint64_t()> source) {
    ClockState& s = state();
    // Manual mode outranks the source in `get_ticks_usec`, so it must end for the new source to be
    // heard.
    s.manual = false;
    s.source = std::move(source);
}

void Clock::use_manual(uint64_t start_usec) {
    ClockState& s = state();
    s.manual = true;
    s.manual_usec = start_usec;
}

void Clock::advance_manual(uint64_t usec) {
    state().manual_usec += usec;
}
bool Clock::is_manual() {
    return state().manual;
}

std::string Clock::local_datetime_text() {
    return local_datetime_text(std::time(nullptr));
}

std::string Clock::local_datetime_text(std::time_t when) {
    std::tm t{};
    if (!localtime_r(&when, &t)) return "1970-01-01T00:00:00";
    // `tm` counts years from 1900 and months from 0: 126 and 11 print as 2026-12.
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                       t.tm_hour, t.tm_min, t.tm_sec);
}
