/*
 * Opens the window before starting GL, because the backend needs the window's context, and gives
 * each of the two failures its own code for the test's child process.
 */
#include "tests/support/canvas_window.h"

#include <cstdio>

#include "tests/support/virtual_display.h"

int CanvasWindow::open(const char* title, int width, int height) {
    if (display.open(title, width, height, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK) {
        std::fprintf(stderr, "no window: %s\n", DisplayServer::last_error.c_str());
        return WINDOW_UNAVAILABLE;
    }
    String message;
    if (backend.init(message) != OK) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return 2;
    }
    return 0;
}
