/*
 * Sends each warning to a single destination, the installed sink or else stderr, and remembers
 * which keys have already been reported.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <unordered_set>

namespace {

struct LogState {
    std::function<void(const std::string&)> sink;
    std::unordered_set<std::string> warned_keys;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::warning(std::string_view text) {
    LogState& s = state();
    std::string line(text);
    if (s.sink) {
        s.sink(line);
        return;
    }
    std::fprintf(stderr, "WARNING: %s\n", line.c_str());
}

void Log::warning_once(std::string_view key, std::string_view text) {
    // emplace reports false for a key already in the set, so a repeat returns here even when its
    // text differs.
    if (!state().warned_keys.emplace(key).second) return;
    warning(text);
}

void Log::set_sink(std::function<void(const std::string&)> sink) {
    state().sink = std::move(sink);
}

void Log::reset() {
    LogState& s = state();
    s.sink = nullptr;
    s.warned_keys.clear();
}
