/*
 * Feeds hand-built SDL events to SdlInput and checks the engine events that come back, without a
 * window or a device. Most tests call translate(), which returns a list because one SDL event may
 * become none, one or several engine events. The focus test goes through handle() instead, which
 * also changes the shared Input state. Each test keeps one SdlInput for all its steps, and the
 * finger test depends on that, since indices given to earlier fingers affect later ones.
 */
#include "engine/input/sdl_input.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/input/input.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/input/input_map.h"

namespace {

// Zeroes the whole event first, so fields that no parameter sets read as 0. The state follows from
// the type: SDL_KEYDOWN gives pressed, and whatever else is passed gives released.
SDL_Event key_event(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

}  // namespace

TEST(SdlInput, KeysCarryTheirPlaceAndTheirMeaning) {
    SdlInput sdl;
    // The key at W's place on an AZERTY layout types Z.
    auto events = sdl.translate(key_event(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z, KMOD_LSHIFT));
    // The size is asserted before events[0] is read, since indexing an empty list is undefined.
    ASSERT_EQ(events.size(), 1u);
    const auto* k = events[0]->as<InputEventKey>();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->physical_keycode, KEY_W);
    EXPECT_EQ(k->keycode, KEY_Z);
    // The left shift bit comes out as the plain shift mask, which does not tell the side.
    EXPECT_EQ(k->modifiers, KEY_MASK_SHIFT);
    EXPECT_TRUE(k->pressed);
    EXPECT_FALSE(k->echo);

    struct Row {
        SDL_Scancode sc;
        SDL_Keycode sym;
        Key physical;
        Key keycode;
    };
    const Row rows[] = {
        {SDL_SCANCODE_SPACE, SDLK_SPACE, KEY_SPACE, KEY_SPACE},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KEY_ESCAPE, KEY_ESCAPE},
        {SDL_SCANCODE_1, SDLK_1, KEY_1, KEY_1},
        {SDL_SCANCODE_0, SDLK_0, KEY_0, KEY_0},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, KEY_LEFT, KEY_LEFT},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, KEY_ENTER, KEY_ENTER},
        {SDL_SCANCODE_TAB, SDLK_TAB, KEY_TAB, KEY_TAB},
        {SDL_SCANCODE_F12, SDLK_F12, KEY_F12, KEY_F12},
    };
    // The rows are sent as key-up events, so the loop covers releases along with the key tables.
    // The trace names the scancode of the row that failed.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sc);
        auto out = sdl.translate(key_event(SDL_KEYUP, r.sc, r.sym));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0]->as<InputEventKey>()->physical_keycode, r.physical);
        EXPECT_EQ(out[0]->as<InputEventKey>()->keycode, r.keycode);
        EXPECT_FALSE(out[0]->is_pressed());
    }
    // The last argument marks a repeat from a key held down. It still gives one event, told apart
    // from a first press by its echo flag.
    auto repeat = sdl.translate(key_event(SDL_KEYDOWN, SDL_SCANCODE_Q, SDLK_q, 0, 1));
    ASSERT_EQ(repeat.size(), 1u);
    EXPECT_TRUE(repeat[0]->is_echo());
}

TEST(SdlInput, MouseButtonsWheelAndMotion) {
    SdlInput sdl;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    // SDL counts clicks in a row, and a count of 2 must come out as a double click.
    e.button.clicks = 2;
    e.button.x = 30;
    e.button.y = 40;
    auto out = sdl.translate(e);
    ASSERT_EQ(out.size(), 1u);
    const auto* mb = out[0]->as<InputEventMouseButton>();
    EXPECT_EQ(mb->button_index, MOUSE_BUTTON_RIGHT);
    EXPECT_TRUE(mb->double_click);
    EXPECT_EQ(mb->position, Vector2(30, 40));

    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    // A negative y in SDL means a turn towards the user, which is the wheel-down button here. The
    // whole and the precise amount are set alike so that they agree.
    w.wheel.y = -1;
    w.wheel.preciseY = -1.0f;
    w.wheel.mouseX = 5;
    w.wheel.mouseY = 6;
    out = sdl.translate(w);
    ASSERT_EQ(out.size(), 2u);  // a turn is a press and a release
    EXPECT_EQ(out[0]->as<InputEventMouseButton>()->button_index, MOUSE_BUTTON_WHEEL_DOWN);
    EXPECT_TRUE(out[0]->is_pressed());
    EXPECT_FALSE(out[1]->is_pressed());

    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 100;
    m.motion.y = 80;
    m.motion.xrel = 4;
    // For motion, SDL gives the held buttons as a bit mask, unlike the single button number of a
    // click. The engine has a mask of its own, so the bits are compared through
    // mouse_button_mask().
    m.motion.state = SDL_BUTTON_LMASK;
    out = sdl.translate(m);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->as<InputEventMouseMotion>()->relative, Vector2(4, 0));
    EXPECT_EQ(out[0]->as<InputEventMouseMotion>()->button_mask, mouse_button_mask(MOUSE_BUTTON_LEFT));

    // SDL's own copy of a touch as a mouse is dropped: our emulation makes it, marked.
    m.motion.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(sdl.translate(m).empty());
}

TEST(SdlInput, FingersGetSmallIndicesAndScreenPixels) {
    SdlInput sdl;
    // SDL gives finger places as fractions from 0 to 1, and this size turns them into pixels: 0.5
    // * 1000 = 500 across and 0.2 * 500 = 100 down.
    sdl.set_fallback_viewport_size(Vector2(1000, 500));
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.2f;
    auto out = sdl.translate(e);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->as<InputEventScreenTouch>()->index, 0);
    EXPECT_EQ(out[0]->as<InputEventScreenTouch>()->position, Vector2(500, 100));
    // Finger 77 is still down, so the second finger gets the next index, 1.
    e.tfinger.fingerId = 91;
    EXPECT_EQ(sdl.translate(e)[0]->as<InputEventScreenTouch>()->index, 1);

    SDL_Event d{};
    d.type = SDL_FINGERMOTION;
    d.tfinger.fingerId = 77;
    d.tfinger.x = 0.6f;
    d.tfinger.y = 0.2f;
    d.tfinger.dx = 0.1f;
    out = sdl.translate(d);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->as<InputEventScreenDrag>()->index, 0);
    // A dx of 0.1 over a width of 1000 is 100 pixels. The check allows a small error because 0.1f
    // is not exact.
    EXPECT_NEAR(out[0]->as<InputEventScreenDrag>()->relative.x, 100.0f, 1e-3);

    // The copied event carries finger 91 by now, so the id has to be set back to 77. Lifting 77
    // frees index 0 while 91 keeps index 1.
    SDL_Event up = e;
    up.type = SDL_FINGERUP;
    up.tfinger.fingerId = 77;
    EXPECT_FALSE(sdl.translate(up)[0]->is_pressed());
    // The freed index goes to the next finger down.
    e.tfinger.fingerId = 5;
    EXPECT_EQ(sdl.translate(e)[0]->as<InputEventScreenTouch>()->index, 0);
    // Motion of a finger that never landed is dropped.
    d.tfinger.fingerId = 12345;
    EXPECT_TRUE(sdl.translate(d).empty());
}

TEST(SdlInput, LosingTheWindowFocusReleasesHeldActions) {
    InputMap::add_action("move_up");
    InputMap::action_add_event("move_up", InputMap::key(KEY_W));
    SdlInput sdl;
    EXPECT_TRUE(sdl.handle(key_event(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w)));
    EXPECT_TRUE(Input::get_singleton()->is_action_pressed("move_up"));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is ever sent, so the release has to come from the focus loss itself. handle()
    // returns false for this event although it changes the input state, and true for the key press
    // above.
    EXPECT_FALSE(sdl.handle(focus));
    EXPECT_FALSE(Input::get_singleton()->is_action_pressed("move_up"));
}

TEST(SdlInput, TypedTextBecomesCharacterKeys) {
    SdlInput sdl;
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // "a", e-acute, a broken sequence that is skipped, then a tab that is no character for text.
    std::strcpy(e.text.text, "a\xC3\xA9\xC3(\t");
    // One SDL text event can hold several characters, and each becomes a pressed key event of its
    // own with the character in unicode.
    auto out = sdl.translate(e);
    std::vector<uint32_t> typed;
    for (const InputEventRef& ev : out) {
        const auto* k = ev->as<InputEventKey>();
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->pressed);
        EXPECT_EQ(k->physical_keycode, KEY_NONE);  // binds to no action
        typed.push_back(k->unicode);
    }
    // The bytes C3 A9 decode to (0x03 << 6) | 0x29 = 0xE9. The second C3 is followed by '(', which
    // cannot continue a sequence, so only the C3 is skipped and '(' still counts as a character.
    EXPECT_EQ(typed, (std::vector<uint32_t>{'a', 0xE9, '('}));
}
