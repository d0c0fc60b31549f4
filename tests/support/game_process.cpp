#include "tests/support/game_process.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

GameRun run_game(const char* executable, const std::vector<std::string>& arguments, double timeout_seconds,
                 const std::function<void()>& prepare) {
    GameRun run;
    std::string data = (fs::temp_directory_path() / "quorvel-run-XXXXXX").string();
    if (!::mkdtemp(data.data())) return run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    auto start = std::chrono::steady_clock::now();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        setenv("QUORVEL_DATA_DIR", data.c_str(), 1);
        // The driver's threads outlive the window; their memory is not the game's to free.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (prepare) prepare();
        std::vector<char*> argv{const_cast<char*>("quorvel")};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(executable, argv.data());
        std::perror("quorvel");
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return run;
    }
    auto deadline = start + std::chrono::duration<double>(timeout_seconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            run.timed_out = true;
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the child closed its end: it is ending
        run.errors.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid)
        run.status =
            WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ignored;
    fs::remove_all(data, ignored);
    return run;
}
