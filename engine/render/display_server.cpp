/*
 * Opens and closes the game's one window with its GL context, and turns SDL's events into signals.
 * open() works in stages and undoes the earlier ones when a later one fails; it publishes the
 * object through the file-level singleton pointer once both window and context exist, and close()
 * clears that pointer again. In between, poll_events() reads the waiting events and swap_buffers()
 * shows what was drawn.
 */
#include "engine/render/display_server.h"

#include <SDL.h>

String DisplayServer::last_error;

namespace {
DisplayServer* singleton = nullptr;

// SDL's stand-ins for a missing display: they take a window and draw it into memory.
bool shows_a_window(const char* driver) {
    return SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}
}  // namespace

DisplayServer::DisplayServer() = default;

DisplayServer::~DisplayServer() {
    close();
}

DisplayServer* DisplayServer::get_singleton() {
    return singleton;
}

Error DisplayServer::open(const String& title, int width, int height, WindowMode mode, bool vsync) {
    if (_window) return ERR_ALREADY_IN_USE;
    if (singleton) {
        last_error = "another window is already open";
        return ERR_ALREADY_IN_USE;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        last_error = String("no display could be opened: ") + SDL_GetError();
        return ERR_CANT_CREATE;
    }
    // With no display to reach, SDL falls back to a driver that draws where nobody can see; a player
    // would wait on an invisible window. Only a user who asked for such a driver gets one.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !shows_a_window(driver)) {
        // An unset or empty variable counts as not asked. Without a display, SDL_VIDEODRIVER=dummy
        // goes on to create its window, while a fallback to the same driver ends in
        // ERR_UNAVAILABLE.
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (!asked || !*asked) {
            last_error =
                String("no display is available: SDL found only its \"") + driver + "\" video driver";
            // SDL counts the starts of a subsystem, so each failure after a successful start gives
            // its own one back.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return ERR_UNAVAILABLE;
        }
    }
    // SDL reads these attributes while creating the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (mode == WINDOW_MODE_MAXIMIZED) flags |= SDL_WINDOW_MAXIMIZED;
    if (mode == WINDOW_MODE_FULLSCREEN) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        last_error = String("the window could not be created: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return ERR_CANT_CREATE;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        // The error text is read before the cleanup, whose own SDL calls could replace it.
        last_error = String("OpenGL 3.3 is not available: ") + SDL_GetError();
        SDL_DestroyWindow(_window);
        _window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return ERR_UNAVAILABLE;
    }
    SDL_GL_MakeCurrent(_window, _context);
    _mode = mode;
    singleton = this;
    set_vsync_enabled(vsync);
    return OK;
}

// Does nothing on an object that never opened or is already closed, so the destructor can call it
// unconditionally. The context goes before the window it was made for.
void DisplayServer::close() {
    if (!_window) return;
    if (_context) SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    _context = nullptr;
    _window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (singleton == this) singleton = nullptr;
}

void DisplayServer::poll_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            close_requested.emit();
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
            close_requested.emit();
        } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Sends drawable pixels rather than the event's own numbers, which SDL gives in window
            // units; the two differ on high-DPI screens.
            size_changed.emit(get_window_size());
        }
        if (event_hook) event_hook(e);
    }
}

void DisplayServer::swap_buffers() {
    if (_window) SDL_GL_SwapWindow(_window);
}

void DisplayServer::set_window_mode(WindowMode mode) {
    if (!_window || mode == _mode) return;
    if (_mode == WINDOW_MODE_FULLSCREEN) SDL_SetWindowFullscreen(_window, 0);
    if (mode == WINDOW_MODE_FULLSCREEN) {
        SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (mode == WINDOW_MODE_MAXIMIZED) {
        SDL_MaximizeWindow(_window);
    } else {
        SDL_RestoreWindow(_window);
    }
    _mode = mode;
}

// Asks for interval -1 and takes 1 when the driver refuses it; when turned off it goes straight to
// 0.
void DisplayServer::set_vsync_enabled(bool enabled) {
    _vsync = enabled;
    if (!_window) return;
    // Adaptive sync first, so a late frame tears instead of halving the frame rate.
    if (!enabled || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(enabled ? 1 : 0);
}

Vector2 DisplayServer::get_window_size() const {
    if (!_window) return Vector2();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return Vector2(static_cast<float>(w), static_cast<float>(h));
}

void DisplayServer::set_window_size(int width, int height) {
    if (_window && width > 0 && height > 0) SDL_SetWindowSize(_window, width, height);
}

void DisplayServer::set_title(const String& title) {
    if (_window) SDL_SetWindowTitle(_window, title.c_str());
}

Vector2 DisplayServer::get_screen_size() const {
    SDL_DisplayMode dm;
    // Without a window, or when SDL cannot tell which screen it is on (a negative index), the
    // first screen is used.
    int index = _window ? SDL_GetWindowDisplayIndex(_window) : 0;
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &dm) != 0) return Vector2();
    return Vector2(static_cast<float>(dm.w), static_cast<float>(dm.h));
}
