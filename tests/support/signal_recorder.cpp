/*
 * Answers questions about the log without changing it: names keeps emission order and repeats,
 * count matches whole names, and an entry prints as its name followed by its arguments.
 */
#include "tests/support/signal_recorder.h"

#include <ostream>

std::vector<std::string> SignalRecorder::names() const {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.name);
    return out;
}

size_t SignalRecorder::count(const std::string& name) const {
    size_t n = 0;
    for (const Entry& e : entries) n += e.name == name;
    return n;
}

std::ostream& operator<<(std::ostream& os, const SignalRecorder::Entry& e) {
    return os << e.name << Variant(e.args).to_string();
}
