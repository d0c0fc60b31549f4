#pragma once

#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"

// A real window with the GL drawing backend in it: what the drawing child of a windowed test draws into.
class CanvasWindow {
public:
    DisplayServer display;
    GLCanvasBackend backend;

    // 0 when both are up; WINDOW_UNAVAILABLE when no window opens; 2 when GL cannot start. The reason of a
    // failure goes to stderr, where the test's log shows it.
    int open(const char* title, int width, int height);
};
