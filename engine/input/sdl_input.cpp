/*
 * Turns SDL events into the engine's input events and passes them to Input. The caller gives each
 * SDL event to handle, which calls translate and then parse_input_event for each result; one SDL
 * event may give none, one or several. Two maps carry state between calls, open pads by SDL
 * instance id and fingers by SDL finger id, and both give out the smallest free number as the
 * engine's index. After init starts the controller subsystem, shutdown closes the pads, empties
 * the maps and stops it again.
 */
#include "engine/input/sdl_input.h"

#include <algorithm>
#include <set>

#include "engine/input/input.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"

std::string SdlInput::last_error;

namespace {

MouseButton mouse_button_from(uint8_t sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return MOUSE_BUTTON_LEFT;
        case SDL_BUTTON_MIDDLE:
            return MOUSE_BUTTON_MIDDLE;
        case SDL_BUTTON_RIGHT:
            return MOUSE_BUTTON_RIGHT;
        case SDL_BUTTON_X1:
            return MOUSE_BUTTON_XBUTTON1;
        case SDL_BUTTON_X2:
            return MOUSE_BUTTON_XBUTTON2;
        default:
            return MOUSE_BUTTON_NONE;
    }
}

// SDL gives button n the bit n - 1, so a state of 5 means left (1) and right (3) are held. The
// bits are rebuilt one by one because the engine has its own button masks.
uint32_t mask_from(uint32_t sdl_state) {
    uint32_t mask = 0;
    for (uint8_t b = SDL_BUTTON_LEFT; b <= SDL_BUTTON_X2; ++b)
        if (sdl_state & SDL_BUTTON(b)) mask |= mouse_button_mask(mouse_button_from(b));
    return mask;
}

// The raw range is -32768 to 32767, so the lowest value falls just below -1 and needs the clamp;
// 16384 gives about 0.5.
float axis_value(int16_t raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

}  // namespace

SdlInput::~SdlInput() {
    shutdown();
}

bool SdlInput::init() {
    // SDL counts the starts of a subsystem and shutdown quits once, so a second init must not
    // start it again.
    if (_started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        last_error = SDL_GetError();
        return false;
    }
    _started = true;
    return true;
}

void SdlInput::shutdown() {
    // Pads are closed before their subsystem is quit. A second call finds the maps empty and
    // _started false, so the destructor may follow an explicit shutdown.
    for (auto& [id, pad] : _pads)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    _pads.clear();
    _fingers.clear();
    if (_started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    _started = false;
}

// Each KMOD_ mask covers the left and right key together, so either sets the flag. Caps Lock and
// Num Lock are left out, so they do not disturb an exact match.
uint32_t SdlInput::modifiers_from(uint16_t sdl_mod) {
    uint32_t m = KEY_MASK_NONE;
    if (sdl_mod & KMOD_SHIFT) m |= KEY_MASK_SHIFT;
    if (sdl_mod & KMOD_CTRL) m |= KEY_MASK_CTRL;
    if (sdl_mod & KMOD_ALT) m |= KEY_MASK_ALT;
    if (sdl_mod & KMOD_GUI) m |= KEY_MASK_META;
    return m;
}

// Maps a key's position to an engine key. Runs of keys are turned by offset, which needs both
// enums to number them in the same order: SDL_SCANCODE_C is 2 past A and gives KEY_A + 2. SDL puts
// 0 after 9, so the zeros have their own cases.
Key SdlInput::key_from_scancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return static_cast<Key>(KEY_A + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return static_cast<Key>(KEY_1 + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(KEY_F1 + (sc - SDL_SCANCODE_F1));
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(KEY_KP_1 + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        case SDL_SCANCODE_0:
            return KEY_0;
        case SDL_SCANCODE_RETURN:
            return KEY_ENTER;
        case SDL_SCANCODE_ESCAPE:
            return KEY_ESCAPE;
        case SDL_SCANCODE_BACKSPACE:
            return KEY_BACKSPACE;
        case SDL_SCANCODE_TAB:
            return KEY_TAB;
        case SDL_SCANCODE_SPACE:
            return KEY_SPACE;
        case SDL_SCANCODE_MINUS:
            return KEY_MINUS;
        case SDL_SCANCODE_EQUALS:
            return KEY_EQUAL;
        case SDL_SCANCODE_LEFTBRACKET:
            return KEY_BRACKETLEFT;
        case SDL_SCANCODE_RIGHTBRACKET:
            return KEY_BRACKETRIGHT;
        case SDL_SCANCODE_BACKSLASH:
            return KEY_BACKSLASH;
        case SDL_SCANCODE_SEMICOLON:
            return KEY_SEMICOLON;
        case SDL_SCANCODE_APOSTROPHE:
            return KEY_APOSTROPHE;
        case SDL_SCANCODE_GRAVE:
            return KEY_QUOTELEFT;
        case SDL_SCANCODE_COMMA:
            return KEY_COMMA;
        case SDL_SCANCODE_PERIOD:
            return KEY_PERIOD;
        case SDL_SCANCODE_SLASH:
            return KEY_SLASH;
        case SDL_SCANCODE_CAPSLOCK:
            return KEY_CAPSLOCK;
        case SDL_SCANCODE_PRINTSCREEN:
            return KEY_PRINT;
        case SDL_SCANCODE_SCROLLLOCK:
            return KEY_SCROLLLOCK;
        case SDL_SCANCODE_PAUSE:
            return KEY_PAUSE;
        case SDL_SCANCODE_INSERT:
            return KEY_INSERT;
        case SDL_SCANCODE_HOME:
            return KEY_HOME;
        case SDL_SCANCODE_PAGEUP:
            return KEY_PAGEUP;
        case SDL_SCANCODE_DELETE:
            return KEY_DELETE;
        case SDL_SCANCODE_END:
            return KEY_END;
        case SDL_SCANCODE_PAGEDOWN:
            return KEY_PAGEDOWN;
        case SDL_SCANCODE_RIGHT:
            return KEY_RIGHT;
        case SDL_SCANCODE_LEFT:
            return KEY_LEFT;
        case SDL_SCANCODE_DOWN:
            return KEY_DOWN;
        case SDL_SCANCODE_UP:
            return KEY_UP;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return KEY_NUMLOCK;
        case SDL_SCANCODE_KP_DIVIDE:
            return KEY_KP_DIVIDE;
        case SDL_SCANCODE_KP_MULTIPLY:
            return KEY_KP_MULTIPLY;
        case SDL_SCANCODE_KP_MINUS:
            return KEY_KP_SUBTRACT;
        case SDL_SCANCODE_KP_PLUS:
            return KEY_KP_ADD;
        case SDL_SCANCODE_KP_ENTER:
            return KEY_KP_ENTER;
        case SDL_SCANCODE_KP_0:
            return KEY_KP_0;
        case SDL_SCANCODE_KP_PERIOD:
            return KEY_KP_PERIOD;
        case SDL_SCANCODE_APPLICATION:
            return KEY_MENU;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return KEY_CTRL;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return KEY_SHIFT;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return KEY_ALT;
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
            return KEY_META;
        default:
            return KEY_NONE;
    }
}

Key SdlInput::key_from_keycode(SDL_Keycode keycode) {
    // Printable ASCII is used directly as the engine's key value, with letters raised to capitals:
    // 'a' (97) becomes 65. This holds only while the engine numbers those keys by ASCII.
    if (keycode > 0x20 && keycode < 0x7F) {
        int c = keycode;
        if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
        return static_cast<Key>(c);
    }
    switch (keycode) {
        case SDLK_SPACE:
            return KEY_SPACE;
        case SDLK_RETURN:
            return KEY_ENTER;
        case SDLK_ESCAPE:
            return KEY_ESCAPE;
        case SDLK_BACKSPACE:
            return KEY_BACKSPACE;
        case SDLK_TAB:
            return KEY_TAB;
        case SDLK_DELETE:
            return KEY_DELETE;
        default:
            break;
    }
    // Keys without a character (arrows, F-keys, modifiers) carry their scancode inside the keycode.
    if (keycode & SDLK_SCANCODE_MASK)
        return key_from_scancode(static_cast<SDL_Scancode>(keycode & ~SDLK_SCANCODE_MASK));
    // Characters outside ASCII, such as é, end here, and the event then goes by its physical code.
    return KEY_NONE;
}

// Gives a finger the smallest index not in use, which it keeps until it lifts. With fingers 0 and
// 1 down, lifting 0 and landing another makes the new one 0 while the other stays 1. Without
// create, an unknown finger gives -1.
int SdlInput::_finger_index(SDL_FingerID finger, bool create) {
    auto it = _fingers.find(finger);
    if (it != _fingers.end()) return it->second;
    if (!create) return -1;
    std::set<int> used;
    for (const auto& [id, index] : _fingers) used.insert(index);
    int index = 0;
    while (used.count(index)) ++index;
    _fingers[finger] = index;
    return index;
}

// SDL gives finger positions as fractions of the window, and translate multiplies them by this
// size. An unknown window, or one with a zero side, gives _fallback_size.
Vector2 SdlInput::_touch_size(uint32_t window_id) const {
    if (SDL_Window* w = SDL_GetWindowFromID(window_id)) {
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        if (width > 0 && height > 0) return Vector2(static_cast<float>(width), static_cast<float>(height));
    }
    return _fallback_size;
}

// joystick_index is a place in SDL's current device list and is used only to open the pad. Later
// events carry the instance id, so _pads is keyed by that.
void SdlInput::_pad_added(int joystick_index) {
    if (!SDL_IsGameController(joystick_index)) return;  // only pads SDL knows how to lay out
    SDL_GameController* c = SDL_GameControllerOpen(joystick_index);
    if (!c) return;
    SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    // SDL counts the opens of one controller, so this close undoes only the second open and the
    // pad in _pads stays usable.
    if (_pads.count(instance)) {
        SDL_GameControllerClose(c);
        return;
    }
    // A number freed by an unplugged pad is given out again, while the pads still connected keep
    // theirs.
    std::set<int> used;
    for (const auto& [id, pad] : _pads) used.insert(pad.device);
    int device = 0;
    while (used.count(device)) ++device;
    _pads[instance] = Pad{c, device};
    const char* name = SDL_GameControllerName(c);
    Input::get_singleton()->set_joy_connected(device, true, name ? name : "");
}

void SdlInput::_pad_removed(SDL_JoystickID instance) {
    auto it = _pads.find(instance);
    if (it == _pads.end()) return;
    // Copied out first, because the erase below destroys the entry.
    int device = it->second.device;
    SDL_GameControllerClose(it->second.controller);
    _pads.erase(it);
    Input::get_singleton()->set_joy_connected(device, false);
}

// Returns the engine events in the order to send them. Pad plug events open or close controllers
// and tell Input at once, and finger events change _fingers, so each SDL event must pass through
// here once and in order.
std::vector<InputEventRef> SdlInput::translate(const SDL_Event& e) {
    std::vector<InputEventRef> out;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            auto k = std::make_shared<InputEventKey>();
            k->physical_keycode = key_from_scancode(e.key.keysym.scancode);
            k->keycode = key_from_keycode(e.key.keysym.sym);
            k->modifiers = modifiers_from(e.key.keysym.mod);
            k->pressed = e.type == SDL_KEYDOWN;
            k->echo = k->pressed && e.key.repeat != 0;
            if (k->physical_keycode == KEY_NONE && k->keycode == KEY_NONE) break;
            out.push_back(k);
            break;
        }
        case SDL_TEXTINPUT: {
            // Typed characters arrive apart from the keys that made them (layouts, dead keys, input
            // methods); each becomes a key event that carries only its character, for text fields.
            const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text);
            while (*p) {
                // The lead byte tells how many bytes follow, and the mask keeps its share of the
                // code point; each following byte adds six bits. For é, 0xC3 0xA9, the lead leaves
                // 0x03, and 0x03 << 6 | 0x29 gives 0xE9.
                uint32_t cp = *p;
                int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
                cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
                ++p;
                bool broken = false;
                for (int i = 0; i < extra; ++i, ++p) {
                    // A byte that does not continue the sequence is not consumed, so the outer
                    // loop starts again at it. The closing zero fails this test too, so a sequence
                    // cut short stops at the end of the text.
                    if ((*p & 0xC0) != 0x80) {
                        broken = true;
                        break;
                    }
                    cp = (cp << 6) | (*p & 0x3F);
                }
                // Control characters are left out; keys such as Enter and Backspace arrive as key
                // events.
                if (broken || cp < 0x20 || cp == 0x7F) continue;
                auto k = std::make_shared<InputEventKey>();
                // Both key codes stay KEY_NONE, so typed text works no key binding and does not
                // press an action a second time.
                k->unicode = cp;
                k->pressed = true;
                out.push_back(k);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            // Touches come through our own emulation, marked as such; SDL's copy would double them.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            auto m = std::make_shared<InputEventMouseMotion>();
            m->position = Vector2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            m->relative = Vector2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
            m->button_mask = mask_from(e.motion.state);
            m->modifiers = modifiers_from(static_cast<uint16_t>(SDL_GetModState()));
            out.push_back(m);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            MouseButton b = mouse_button_from(e.button.button);
            if (b == MOUSE_BUTTON_NONE) break;
            auto m = InputEventMouseButton::make(
                b, e.type == SDL_MOUSEBUTTONDOWN,
                Vector2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            m->double_click = m->pressed && e.button.clicks >= 2;
            // The event names one button only, so the full set held is asked of SDL at this
            // moment.
            m->button_mask = mask_from(SDL_GetMouseState(nullptr, nullptr));
            m->modifiers = modifiers_from(static_cast<uint16_t>(SDL_GetModState()));
            out.push_back(m);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            float dy = e.wheel.preciseY;
            float dx = e.wheel.preciseX;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dy = -dy;
                dx = -dx;
            }
            Vector2 at(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY));
            // A wheel has no held state, so a turn sends a press and at once a release, which
            // keeps an action bound to it from staying down. The button gives the direction and
            // the factor is positive: a dy of -1.5 gives WHEEL_DOWN with 1.5.
            auto turn = [&](MouseButton b, float amount) {
                for (bool pressed : {true, false}) {
                    auto m = InputEventMouseButton::make(b, pressed, at);
                    m->factor = amount;
                    m->modifiers = modifiers_from(static_cast<uint16_t>(SDL_GetModState()));
                    out.push_back(m);
                }
            };
            if (dy > 0) turn(MOUSE_BUTTON_WHEEL_UP, dy);
            if (dy < 0) turn(MOUSE_BUTTON_WHEEL_DOWN, -dy);
            if (dx > 0) turn(MOUSE_BUTTON_WHEEL_RIGHT, dx);
            if (dx < 0) turn(MOUSE_BUTTON_WHEEL_LEFT, -dx);
            break;
        }
        // Here which is a device list index, but in the removal event it is an instance id.
        case SDL_CONTROLLERDEVICEADDED:
            _pad_added(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            _pad_removed(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = _pads.find(e.cbutton.which);
            // A pad not in _pads has no device number to give, so its events are dropped. The cast
            // needs the engine to number its buttons as SDL's controller API does.
            if (it == _pads.end() || e.cbutton.button >= JOY_BUTTON_MAX) break;
            out.push_back(InputEventJoypadButton::make(static_cast<JoyButton>(e.cbutton.button),
                                                       e.type == SDL_CONTROLLERBUTTONDOWN,
                                                       it->second.device));
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = _pads.find(e.caxis.which);
            if (it == _pads.end() || e.caxis.axis >= JOY_AXIS_MAX) break;
            out.push_back(InputEventJoypadMotion::make(static_cast<JoyAxis>(e.caxis.axis),
                                                       axis_value(e.caxis.value), it->second.device));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            bool down = e.type == SDL_FINGERDOWN;
            // Only a landing may create an index; a lift of an unknown finger gives -1 and sends
            // nothing.
            int index = _finger_index(e.tfinger.fingerId, down);
            if (index < 0) break;
            // The index was read first, so the lift still carries it while the number becomes free
            // for the next finger.
            if (!down) _fingers.erase(e.tfinger.fingerId);
            Vector2 size = _touch_size(e.tfinger.windowID);
            // A touch at (0.5, 0.25) in an 800 by 600 window lands at (400, 150).
            out.push_back(InputEventScreenTouch::make(index, Vector2(e.tfinger.x, e.tfinger.y) * size, down));
            break;
        }
        case SDL_FINGERMOTION: {
            int index = _finger_index(e.tfinger.fingerId, false);
            if (index < 0) break;
            Vector2 size = _touch_size(e.tfinger.windowID);
            out.push_back(InputEventScreenDrag::make(index, Vector2(e.tfinger.x, e.tfinger.y) * size,
                                                     Vector2(e.tfinger.dx, e.tfinger.dy) * size));
            break;
        }
        default:
            break;
    }
    return out;
}

bool SdlInput::handle(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases made while another window has the focus do not arrive here, so a key held at
        // the switch would otherwise stay pressed.
        Input::get_singleton()->release_all();
        return false;
    }
    std::vector<InputEventRef> events = translate(event);
    for (const InputEventRef& e : events) Input::get_singleton()->parse_input_event(e);
    // True means at least one engine event was sent; plugging in a pad gives false, though it was
    // acted on.
    return !events.empty();
}
