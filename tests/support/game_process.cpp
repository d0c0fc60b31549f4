/*
 * Runs a program as a child with its output and error streams joined to pipes and gathers what it
 * writes. The constructor makes the data folder, the pipes and the child; read_line and finish
 * both take their text through _pump, which appends to _run, so lines already handed out still
 * appear in the final result. Once finish has waited for the child, _pid is -1 and later calls
 * return the stored run. The destructor calls finish with a deadline already reached, which kills
 * a child not yet waited for.
 */
#include "tests/support/game_process.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

GameProcess::GameProcess(const char* executable, const std::vector<std::string>& arguments,
                         const std::function<void()>& prepare)
    : _start(std::chrono::steady_clock::now()) {
    // mkdtemp overwrites the X's in place, so _data ends up holding the real path; on failure it
    // is emptied, and the destructor then has nothing to remove.
    _data = (fs::temp_directory_path() / "quorvel-run-XXXXXX").string();
    if (!::mkdtemp(_data.data())) {
        _data.clear();
        return;
    }
    int out[2], err[2];
    if (pipe(out) != 0) return;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    // Text still buffered at the fork would be copied into the child, where a flush could write it
    // a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        close(err[0]);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        close(out[1]);
        close(err[1]);
        setenv("QUORVEL_DATA_DIR", _data.c_str(), 1);
        // The driver's threads outlive the window; their memory is not the game's to free.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (prepare) prepare();
        std::vector<char*> argv{const_cast<char*>(executable)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable, argv.data());
        std::perror(executable);
        // _exit skips the exit handlers and stream buffers inherited from the parent; 127 is the
        // shell's status for a command that cannot be run.
        _exit(127);
    }
    // While the parent held these write ends, its reads would never see end of file and _pump
    // would never report the outputs closed.
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        return;
    }
    _pid = pid;
    _out = out[0];
    _err = err[0];
}

GameProcess::~GameProcess() {
    if (_pid > 0) finish(std::chrono::steady_clock::now());
    if (!_data.empty()) {
        std::error_code ignored;
        fs::remove_all(_data, ignored);
    }
}

bool GameProcess::_pump(TimePoint deadline) {
    pollfd fds[2] = {{_out, POLLIN, 0}, {_err, POLLIN, 0}};
    if (_out < 0 && _err < 0) return false;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // poll takes a negative timeout as waiting forever, hence the floor of 0. A timeout counts as
    // still open, and the callers check the deadline themselves; a closed stream's -1 is skipped
    // by poll.
    if (poll(fds, 2, static_cast<int>(std::max<long long>(0, left.count()))) <= 0) return true;
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
            // The child closed its end: it is ending.
            close(fds[i].fd);
            (i == 0 ? _out : _err) = -1;
            continue;
        }
        (i == 0 ? _run.output : _run.errors).append(buffer, static_cast<size_t>(n));
    }
    return _out >= 0 || _err >= 0;
}

std::string GameProcess::read_line(TimePoint deadline) {
    for (;;) {
        // With "a\nb\n" the first call finds 1, returns "a" and moves _line_start to 2, where "b"
        // begins. The search comes before the deadline check, so a line already read is returned
        // even when the deadline has passed.
        size_t end = _run.output.find('\n', _line_start);
        if (end != std::string::npos) {
            std::string line = _run.output.substr(_line_start, end - _line_start);
            _line_start = end + 1;
            return line;
        }
        if (_out < 0 || std::chrono::steady_clock::now() >= deadline || !_pump(deadline))
            return std::string();
    }
}

GameRun GameProcess::finish(TimePoint deadline) {
    if (_pid <= 0) return _run;
    for (;;) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(_pid, SIGKILL);
            _run.timed_out = true;
            break;
        }
        if (!_pump(deadline)) break;
    }
    for (int* fd : {&_out, &_err})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    int status = 0;
    // A child killed by SIGKILL, signal 9, gets 137.
    if (waitpid(_pid, &status, 0) == _pid)
        _run.status =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    _pid = -1;
    _run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    return _run;
}

GameRun run_game(const char* executable, const std::vector<std::string>& arguments, double timeout_seconds,
                 const std::function<void()>& prepare) {
    GameProcess process(executable, arguments, prepare);
    // A run that could not start keeps the default status of -1.
    if (!process.started()) return GameRun();
    return process.finish(std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeout_seconds)));
}
