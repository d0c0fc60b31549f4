#pragma once

#include <functional>
#include <string>

// Makes sure an X display exists for a windowed test: the one in DISPLAY, else a private Xvfb started
// for this test process and stopped when it exits. Answers false, with the reason, when none can be made.
bool ensure_display(std::string& why);

// The exit code by which a windowed child says that it could not open its window.
constexpr int WINDOW_UNAVAILABLE = 77;

// Runs `draw` (which opens its window, draws and saves what the test reads) in a child process, so the
// GL driver and its threads never live in the test process, whose leak check they upset. A display is
// made first; when the child finds no window on the display in DISPLAY, a private one is tried. Answers
// the child's exit code: 0 when it drew, WINDOW_UNAVAILABLE (with `why`) when no window could be made
// anywhere.
int run_windowed_child(const std::function<int()>& draw, std::string& why);
