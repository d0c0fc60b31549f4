/*
 * Drives one virtual game controller through SDL's real event queue and checks what the input
 * state, the action map and the connection signal make of it. The test attaches the pad, presses a
 * button, moves a stick, then detaches the pad. After each of these steps pump() has to run,
 * because it carries the queued SDL events to the handler.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/input/sdl_input.h"

namespace {

// A pad made inside SDL: it is plugged and unplugged like hardware and reports through SDL's controller
// layer, with the mapping SDL keeps for such pads (its buttons and axes in SDL's own order).
class SdlControllerTest : public testing::Test {
protected:
    // The handler shuts down first, while SDL is still up. gtest also runs this when an ASSERT
    // ends the test early.
    void TearDown() override {
        sdl.shutdown();
        SDL_Quit();
    }
    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl.handle(e);
    }

    SdlInput sdl;
};

}  // namespace

TEST_F(SdlControllerTest, APluggedPadReportsThroughItsMappingAndUnpluggingReleasesIt) {
    InputMap::add_action("swing");
    InputMap::action_add_event("swing", InputMap::joy_button(JOY_BUTTON_A));
    InputMap::add_action("aim_right", 0.2f);
    InputMap::action_add_event("aim_right", InputMap::joy_axis(JOY_AXIS_RIGHT_X, 1.0f));
    Input& input = *Input::get_singleton();
    std::vector<std::pair<int, bool>> plugs;
    input.joy_connection_changed.connect([&](int device, bool connected) {
        plugs.push_back({device, connected});
    });

    ASSERT_TRUE(sdl.init()) << SdlInput::last_error;
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    pump();
    ASSERT_EQ(plugs, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_FALSE(input.get_joy_name(0).empty());

    SDL_Joystick* raw = SDL_JoystickFromPlayerIndex(0);
    // The lookup by player index finds only a joystick that is already open, so otherwise the pad
    // is opened by its device index.
    if (!raw) raw = SDL_JoystickOpen(index);
    ASSERT_NE(raw, nullptr) << SDL_GetError();
    SDL_JoystickSetVirtualButton(raw, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(raw, SDL_CONTROLLER_AXIS_RIGHTX, 26000);
    // The two setters only store values in the virtual pad; this update turns them into events for
    // pump() to fetch.
    SDL_JoystickUpdate();
    pump();
    EXPECT_TRUE(input.is_joy_button_pressed(0, JOY_BUTTON_A));
    EXPECT_TRUE(input.is_action_pressed("swing"));
    // 26000 / 32767 is about 0.79, well past the 0.2 given to aim_right.
    EXPECT_NEAR(input.get_joy_axis(0, JOY_AXIS_RIGHT_X), 26000.0f / 32767.0f, 1e-4);
    EXPECT_TRUE(input.is_action_pressed("aim_right"));

    SDL_JoystickClose(raw);
    SDL_JoystickDetachVirtual(index);
    pump();
    EXPECT_EQ(plugs, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}}));
    // The button and the stick were never set back, so these releases can come only from the
    // unplugging.
    EXPECT_FALSE(input.is_action_pressed("swing"));
    EXPECT_FALSE(input.is_action_pressed("aim_right"));
    EXPECT_TRUE(input.get_connected_joypads().empty());
}
