/*
 * Finds or starts an X display for the test process and runs drawing code against it in a forked
 * child. The server's pid and the DISPLAY variable are the shared state: once a private Xvfb is
 * up, DISPLAY names it, so later calls reuse it and children inherit it. A child that reports no
 * window makes the parent drop DISPLAY and go through the start-up again.
 */
#include "tests/support/virtual_display.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

pid_t xvfb_pid = 0;

// Clears the pid after reaping, so a second call, from the failure path and then from atexit, does
// nothing.
void stop_xvfb() {
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = 0;
    }
}

bool find_xvfb(std::string& path) {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(p, X_OK) == 0) {
            path = p;
            return true;
        }
    return false;
}

}  // namespace

bool ensure_display(std::string& why) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) return true;
    std::string xvfb;
    if (!find_xvfb(xvfb)) {
        why = "no DISPLAY is set and Xvfb is not installed (scripts/setup-deps installs it)";
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why = "could not make a pipe to start Xvfb";
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        why = "could not start Xvfb";
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
              "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's write end closed, an Xvfb that exits early or an exec that fails shows up
    // as end of file instead of costing the full wait.
    close(fds[1]);
    xvfb_pid = pid;
    std::atexit(stop_xvfb);
    // Xvfb writes the display number it chose once it accepts clients.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, 10000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        stop_xvfb();
        why = "Xvfb started but offered no display";
        return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

namespace {

int run_child(const std::function<int()>& draw) {
    // Empties the stdio buffers before the fork, or the child would write the parent's pending
    // output a second time.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = draw();
        std::fflush(nullptr);
        // Leaving by _exit also skips the atexit handlers, so the child can't stop the Xvfb its
        // parent still uses.
        _exit(code);  // no leak check in the child: the GL driver's threads upset it
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by signal 11 answers 139, the way a shell reports it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int run_windowed_child(const std::function<int()>& draw, std::string& why) {
    if (!ensure_display(why)) return WINDOW_UNAVAILABLE;
    int code = run_child(draw);
    if (code == WINDOW_UNAVAILABLE) {
        // The display named in DISPLAY may be gone; a private one is the second chance.
        unsetenv("DISPLAY");
        if (!ensure_display(why)) return WINDOW_UNAVAILABLE;
        code = run_child(draw);
        if (code == WINDOW_UNAVAILABLE) why = "no window can be opened on any display";
    }
    return code;
}
