#include "engine/render/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/render/display_server.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int NO_WINDOW = 3;
constexpr const char* TEXT = "192.168.1.20:24567";

int copy_in_window() {
    DisplayServer display;
    if (display.open("quorvel clipboard test", 160, 120, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return NO_WINDOW;
    if (!Clipboard::is_system()) return 4;
    Clipboard::set_text(TEXT);
    char* raw = SDL_GetClipboardText();
    bool same = raw && std::strcmp(raw, TEXT) == 0;
    SDL_free(raw);
    if (!same) return 5;
    return Clipboard::get_text() == TEXT ? 0 : 6;
}

// The child's exit code; it leaves without the leak check, which the window system's libraries upset.
int run_child() {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int code = copy_in_window();
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

}  // namespace

TEST(Clipboard, KeepsTheTextInTheProcessWithoutAWindow) {
    ASSERT_FALSE(Clipboard::is_system());
    Clipboard::set_text("A1B2C3D4E5");
    EXPECT_EQ(Clipboard::get_text(), "A1B2C3D4E5");
}

TEST(Clipboard, ReachesTheSystemClipboardWhileAWindowIsOpen) {
    std::string why;
    if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
    int code = run_child();
    if (code == NO_WINDOW) {
        unsetenv("DISPLAY");
        if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
        code = run_child();
    }
    if (code == NO_WINDOW) GTEST_SKIP() << "no window can be opened on any display";
    EXPECT_EQ(code, 0);
}
