#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "engine/core/vector2.h"
#include "engine/input/input_event.h"

// Turns the window's SDL events into our input events: keyboard, mouse, game controllers (SDL's
// controller database, plus mappings in SDL_GAMECONTROLLERCONFIG) with hot-plugging, and touch fingers.
// The window loop hands every event it polls to handle().
class SdlInput {
public:
    SdlInput() = default;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    ~SdlInput();

    // Starts SDL's controller support; pads already plugged in then arrive as "device added" events.
    // False (with SDL's message in last_error) when SDL refuses.
    bool init();
    // Closes every open pad and stops the controller support that init started.
    void shutdown();

    // The events that one SDL event makes (a wheel turn makes a press and a release); empty for events
    // that are not input. Plugging and unplugging pads also opens or closes them here.
    std::vector<InputEventRef> translate(const SDL_Event& event);
    // Translates the event and sends the result through Input; a lost window focus releases everything
    // held. True when the event was input.
    bool handle(const SDL_Event& event);

    // The size touch coordinates are scaled to when the touch's window cannot be found.
    void set_fallback_viewport_size(Vector2 size) { _fallback_size = size; }

    static Key key_from_scancode(SDL_Scancode scancode);
    static Key key_from_keycode(SDL_Keycode keycode);
    static uint32_t modifiers_from(uint16_t sdl_mod);

    static std::string last_error;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        int device = 0;
    };

    void _pad_added(int joystick_index);
    void _pad_removed(SDL_JoystickID instance);
    int _finger_index(SDL_FingerID finger, bool create);
    Vector2 _touch_size(uint32_t window_id) const;

    std::map<SDL_JoystickID, Pad> _pads;
    std::map<SDL_FingerID, int> _fingers;
    Vector2 _fallback_size{1280.0f, 720.0f};
    bool _started = false;
};
