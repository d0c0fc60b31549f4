#pragma once

#include <functional>
#include <memory>

#include "engine/core/error.h"
#include "engine/core/rect2.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/render/image.h"

union SDL_Event;

// The game's window: an SDL2 window with an OpenGL 3.3 core context. Only one exists at a time, and
// only when the game is not headless; everything else asks get_singleton() and copes with none.
class DisplayServer {
public:
    enum WindowMode { WINDOW_MODE_WINDOWED, WINDOW_MODE_MAXIMIZED, WINDOW_MODE_FULLSCREEN };

    DisplayServer();
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    static DisplayServer* get_singleton();

    // Opens the window and its GL context; last_error says why when it fails (no display, no GL 3.3).
    [[nodiscard]] Error open(const String& title, int width, int height,
                             WindowMode mode = WINDOW_MODE_WINDOWED, bool vsync = true);
    void close();
    bool is_open() const { return _window != nullptr; }

    // Reads the window's events: size changes and close requests are handled here, and every event
    // goes to event_hook for the input devices.
    void poll_events();
    void swap_buffers();

    WindowMode get_window_mode() const { return _mode; }
    void set_window_mode(WindowMode mode);
    bool is_vsync_enabled() const { return _vsync; }
    void set_vsync_enabled(bool enabled);
    // The drawable size in pixels.
    Vector2 get_window_size() const;
    void set_window_size(int width, int height);
    void set_title(const String& title);
    // The size of the screen the window is on.
    Vector2 get_screen_size() const;

    Signal<Vector2> size_changed;
    Signal<> close_requested;
    // Every SDL event read, for the input devices.
    std::function<void(const SDL_Event&)> event_hook;

    static String last_error;

private:
    struct SDL_Window* _window = nullptr;
    void* _context = nullptr;
    WindowMode _mode = WINDOW_MODE_WINDOWED;
    bool _vsync = true;
};
