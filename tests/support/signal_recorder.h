#pragma once

#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/core/variant.h"

// Logs every emission of the signals it watches, with their arguments, so a test can state the exact
// sequence: {{"remaining_changed", 0}, {"completed"}}.
class SignalRecorder {
public:
    struct Entry {
        std::string name;
        Array args;
        bool operator==(const Entry& o) const { return name == o.name && args == o.args; }
    };

    template <class... Args>
    void watch(Signal<Args...>& signal, std::string name) {
        signal.connect([this, name](Args... args) { entries.push_back({name, Array{Variant(args)...}}); });
    }

    std::vector<std::string> names() const;
    size_t count(const std::string& name) const;
    void clear() { entries.clear(); }

    std::vector<Entry> entries;
};

std::ostream& operator<<(std::ostream& os, const SignalRecorder::Entry& e);
