#pragma once

#include <functional>
#include <string>
#include <string_view>

// The engine's warning log: problems the player need not see go here, on stderr. A warning that would
// repeat every frame is written once per key. Tests capture it to state exactly which warnings they expect.
class Log {
public:
    static void warning(std::string_view text);
    // Writes `text` only the first time `key` is warned about (until `reset`).
    static void warning_once(std::string_view key, std::string_view text);

    // A sink receives every warning instead of stderr; nullptr restores stderr.
    static void set_sink(std::function<void(const std::string&)> sink);
    // Forgets the keys already warned about and restores stderr.
    static void reset();
};
