#pragma once

#include <functional>
#include <string>
#include <vector>

// One run of the game's own executable as a child process, as a user would start it from a shell.
struct GameRun {
    int status = -1;         // the exit status, or 128 + the signal that ended it
    bool timed_out = false;  // killed at the deadline
    std::string errors;      // what it wrote to its standard error
    double seconds = 0.0;    // from start to end
};

// Starts the game's executable at `executable` with `arguments` in a fresh user data folder, after `prepare`
// has changed the child's environment, and waits at most `timeout_seconds` before killing it.
GameRun run_game(const char* executable, const std::vector<std::string>& arguments, double timeout_seconds,
                 const std::function<void()>& prepare = {});
