#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player_2d.h"
#include "engine/input/input.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_map.h"
#include "engine/input/sdl_input.h"
#include "engine/render/display_server.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/virtual_display.h"
#include "tests/support/warning_capture.h"

namespace {

// Logs the actions it hears, by name and phase, the way gameplay handlers read them.
class ActionLog : public Node {
    QCLASS(ActionLog, Node)
public:
    std::vector<std::string> heard;
    bool take_swing = false;
    void _input(const InputEventRef& event) override {
        if (event->is_action_pressed("swing")) {
            heard.push_back(get_name().str() + ":swing");
            if (take_swing) get_tree()->set_input_as_handled();
        }
    }
    void _unhandled_input(const InputEventRef& event) override {
        if (event->is_action_pressed("interact")) heard.push_back(get_name().str() + ":interact");
        if (event->is_action_pressed("swing")) heard.push_back(get_name().str() + ":unhandled swing");
    }
};
QCLASS_IMPL(ActionLog)

// Opens a real window (on a private Xvfb when no display is set) and reads its events through the
// window's own loop, as the game does; skipped, saying why, only when no display can be made at all.
class SdlWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
        Error opened =
            display.open("Quorvel input test", 320, 200, DisplayServer::WINDOW_MODE_WINDOWED, false);
        if (opened != OK) {
            // The display named in DISPLAY may be gone; a private one is the second chance.
            unsetenv("DISPLAY");
            if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
            opened = display.open("Quorvel input test", 320, 200, DisplayServer::WINDOW_MODE_WINDOWED, false);
        }
        if (opened != OK) GTEST_SKIP() << "no window can be opened: " << DisplayServer::last_error;
        RecordProperty("video_driver", SDL_GetCurrentVideoDriver());
        display.event_hook = [this](const SDL_Event& e) { sdl.handle(e); };
        window = SDL_GL_GetCurrentWindow();
        ASSERT_NE(window, nullptr);
        pump();
        AudioServer::get_singleton()->reset();
    }
    void TearDown() override {
        AudioServer::get_singleton()->reset();
        display.close();
    }

    void pump() { display.poll_events(); }
    void push_key(SDL_Scancode sc, SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(window);
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void push_click(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    DisplayServer display;
    SDL_Window* window = nullptr;
    SdlInput sdl;
};

}  // namespace

TEST_F(SdlWindowTest, KeysAndClicksSentThroughSdlReachActionHandlersInOrder) {
    InputMap::add_action("swing");
    InputMap::action_add_event("swing", InputMap::mouse_button(MOUSE_BUTTON_LEFT));
    InputMap::add_action("interact");
    InputMap::action_add_event("interact", InputMap::key(KEY_F));
    SceneTree tree;
    auto* world = new ActionLog();
    world->set_name("World");
    tree.get_root()->add_child(world);
    auto* overlay = new ActionLog();
    overlay->set_name("Overlay");
    tree.get_root()->add_child(overlay);

    push_key(SDL_SCANCODE_F, SDLK_f, true);
    push_click(40, 60, true);
    push_click(40, 60, false);
    push_key(SDL_SCANCODE_F, SDLK_f, false);
    pump();
    tree.advance(1.0 / 60.0);
    EXPECT_EQ(world->heard,
              (std::vector<std::string>{"World:interact", "World:swing", "World:unhandled swing"}));
    EXPECT_EQ(overlay->heard,
              (std::vector<std::string>{"Overlay:interact", "Overlay:swing", "Overlay:unhandled swing"}));
    EXPECT_EQ(Input::get_singleton()->get_mouse_position(), Vector2(40, 60));

    // The overlay (later in the tree) takes the click: the world never hears it.
    world->heard.clear();
    overlay->heard.clear();
    overlay->take_swing = true;
    push_click(10, 10, true);
    pump();
    EXPECT_EQ(overlay->heard, std::vector<std::string>{"Overlay:swing"});
    EXPECT_TRUE(world->heard.empty());
    EXPECT_TRUE(Input::get_singleton()->is_action_pressed("swing"));
}

TEST_F(SdlWindowTest, APositionalSoundPlaysOnTheFallbackOutputAtTheCurvesGain) {
    AudioServer& server = *AudioServer::get_singleton();
    WarningCapture warnings;
    ASSERT_EQ(server.open_device(), OK);
    // This machine may have a sound card; without one the game plays to no output, saying so once.
    EXPECT_EQ(warnings.lines().size(), server.get_device()->is_no_output() ? 1u : 0u);
    SceneTree tree;
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(5000 * std::sin(0.06 * i));
    auto* p = new AudioStreamPlayer2D();
    p->set_stream(AudioStream::from_samples(44100, 1, std::move(samples)));
    p->set_max_distance(1400.0f);
    p->set_attenuation(1.6f);
    auto* camera = new Camera2D();
    camera->set_position(Vector2(200, 100));
    tree.get_root()->add_child(camera);
    camera->make_current();
    p->set_position(Vector2(900, 100));
    tree.get_root()->add_child(p);
    p->play();
    tree.advance(1.0 / 60.0);
    uint64_t voice = p->get_playback().get_voice();
    ASSERT_NE(voice, 0u);
    EXPECT_TRUE(server.get_device()->voice_is_playing(voice));
    EXPECT_NEAR(server.get_device()->voice_get_gain(voice), std::pow(0.5, 1.6), 1e-5);
    EXPECT_FLOAT_EQ(p->get_pan(), 1.0f);
}
