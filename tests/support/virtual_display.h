#pragma once

#include <string>

// Makes sure an X display exists for a windowed test: the one in DISPLAY, else a private Xvfb started
// for this test process and stopped when it exits. Answers false, with the reason, when none can be made.
bool ensure_display(std::string& why);
