#include "engine/render/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "engine/render/display_server.h"
#include "tests/support/virtual_display.h"

TEST(Clipboard, KeepsTheTextInTheProcessWithoutAWindow) {
    ASSERT_FALSE(Clipboard::is_system());
    Clipboard::set_text("A1B2C3D4E5");
    EXPECT_EQ(Clipboard::get_text(), "A1B2C3D4E5");
}

TEST(Clipboard, ReachesTheSystemClipboardWhileAWindowIsOpen) {
    std::string why;
    if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
    DisplayServer display;
    Error opened =
        display.open("quorvel clipboard test", 160, 120, DisplayServer::WINDOW_MODE_WINDOWED, false);
    if (opened != OK) {
        unsetenv("DISPLAY");
        if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
        opened = display.open("quorvel clipboard test", 160, 120, DisplayServer::WINDOW_MODE_WINDOWED, false);
    }
    if (opened != OK) GTEST_SKIP() << "no window can be opened: " << DisplayServer::last_error;
    ASSERT_TRUE(Clipboard::is_system());
    Clipboard::set_text("192.168.1.20:24567");
    char* raw = SDL_GetClipboardText();
    ASSERT_NE(raw, nullptr);
    EXPECT_STREQ(raw, "192.168.1.20:24567");
    SDL_free(raw);
    EXPECT_EQ(Clipboard::get_text(), "192.168.1.20:24567");
}
