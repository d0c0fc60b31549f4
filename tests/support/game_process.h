#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// One run of the game's own executable as a child process, as a user would start it from a shell.
struct GameRun {
    int status = -1;         // the exit status, or 128 + the signal that ended it
    bool timed_out = false;  // killed at the deadline
    std::string output;      // what it wrote to its standard output
    std::string errors;      // what it wrote to its standard error
    double seconds = 0.0;    // from start to end
};

// One of the game's executables running as a child process in a fresh user data folder, whose standard
// output and error are read while it runs, so a test can wait for what it says before going on (a host's
// port before its guest starts). Killed, waited for and its folder removed when it goes.
class GameProcess {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    // Starts `executable` with `arguments`, after `prepare` has changed the child's environment.
    GameProcess(const char* executable, const std::vector<std::string>& arguments,
                const std::function<void()>& prepare = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return _pid > 0; }
    // Reads what the child writes until its standard output holds a whole line (answered without its end),
    // the child closes it, or the deadline passes; an empty answer when no line came.
    std::string read_line(TimePoint deadline);
    // Reads until the child has closed both outputs or the deadline passed (then kills it), and waits for it.
    GameRun finish(TimePoint deadline);

private:
    // Reads what is there, waiting at most until the deadline; false once both outputs are closed.
    bool _pump(TimePoint deadline);

    pid_t _pid = -1;
    int _out = -1;
    int _err = -1;
    std::string _data;
    size_t _line_start = 0;
    TimePoint _start;
    GameRun _run;
};

// Starts the game's executable at `executable` with `arguments` in a fresh user data folder, after `prepare`
// has changed the child's environment, and waits at most `timeout_seconds` before killing it.
GameRun run_game(const char* executable, const std::vector<std::string>& arguments, double timeout_seconds,
                 const std::function<void()>& prepare = {});
