/*
 * Checks the clipboard both without a window, where text stays in the process, and with one, where
 * it must reach the system. The windowed part runs in a child process, which tells by its exit
 * code which check failed.
 */
#include "engine/render/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>

#include "engine/render/display_server.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr const char* TEXT = "192.168.1.20:24567";

int copy_in_window() {
    DisplayServer display;
    if (display.open("quorvel clipboard test", 160, 120, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return WINDOW_UNAVAILABLE;
    if (!Clipboard::is_system()) return 4;
    Clipboard::set_text(TEXT);
    // Read through SDL directly, since get_text alone could not show that the text had left the
    // process.
    char* raw = SDL_GetClipboardText();
    bool same = raw && std::strcmp(raw, TEXT) == 0;
    SDL_free(raw);
    if (!same) return 5;
    return Clipboard::get_text() == TEXT ? 0 : 6;
}

}  // namespace

TEST(Clipboard, KeepsTheTextInTheProcessWithoutAWindow) {
    ASSERT_FALSE(Clipboard::is_system());
    Clipboard::set_text("A1B2C3D4E5");
    EXPECT_EQ(Clipboard::get_text(), "A1B2C3D4E5");
}

TEST(Clipboard, ReachesTheSystemClipboardWhileAWindowIsOpen) {
    std::string why;
    int code = run_windowed_child(copy_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    EXPECT_EQ(code, 0);
}
