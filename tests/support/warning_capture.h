#pragma once

#include <string>
#include <vector>

#include "engine/core/log.h"

// Collects every warning written while it lives, so a test states exactly which warnings it expects.
class WarningCapture {
public:
    WarningCapture() {
        Log::set_sink([this](const std::string& line) { _lines.push_back(line); });
    }
    ~WarningCapture() { Log::set_sink(nullptr); }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    const std::vector<std::string>& lines() const { return _lines; }

private:
    std::vector<std::string> _lines;
};
