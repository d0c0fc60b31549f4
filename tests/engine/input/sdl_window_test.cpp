/*
 * Opens a real window in a forked process, posts key and click events to it, then plays a
 * positional sound and checks its gain and pan. The test makes sure of a display, run_child()
 * forks, and window_scenario() does the checks in the child. Failure texts come back through a
 * pipe and the verdict as the exit code. When no window can be opened, the test tries once more on
 * another display before it skips.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/audio/audio_stream_player_2d.h"
#include "engine/input/input.h"
#include "engine/input/input_map.h"
#include "engine/input/sdl_input.h"
#include "engine/render/display_server.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/virtual_display.h"
#include "tests/support/warning_capture.h"

namespace {

// Exit code of a child that could not open a window. It differs from 0 for success and 1 for
// failure, so the test can retry or skip instead of failing.
constexpr int NO_WINDOW = 77;

// Logs the actions it hears, by name and phase, the way gameplay handlers read them.
class ActionLog : public Node {
    QCLASS(ActionLog, Node)
public:
    // Entries are added in the order heard, each ending in a space. The checks compare the whole
    // string, so a missing, extra or misplaced entry shows.
    std::string heard;
    // When set, a swing heard in _input is marked as handled, which must keep it from the nodes
    // and the phase that would come after.
    bool take_swing = false;
    void _input(const InputEventRef& event) override {
        if (event->is_action_pressed("swing")) {
            heard += get_name().str() + ":swing ";
            if (take_swing) get_tree()->set_input_as_handled();
        }
    }
    void _unhandled_input(const InputEventRef& event) override {
        if (event->is_action_pressed("interact")) heard += get_name().str() + ":interact ";
        if (event->is_action_pressed("swing")) heard += get_name().str() + ":unhandled_swing ";
    }
};
QCLASS_IMPL(ActionLog)

// What went wrong in the window process, sent back to the test.
struct Report {
    std::string failures;
    // Notes a failed check and carries on, so one run can report several. A gtest expectation
    // would count only in the child's copy of the test state and be lost to the parent.
    void check(bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    }
};

void push_key(SDL_Window* window, SDL_Scancode sc, SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    // SDL copies the event into its queue, so a local variable is enough.
    SDL_PushEvent(&e);
}

void push_click(SDL_Window* window, int x, int y, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Runs in its own process: a real window whose loop hands SDL's events to the input devices, as the game
// does, then a positional sound on the output the window opens.
int window_scenario(Report& r) {
    DisplayServer display;
    if (display.open("Quorvel input test", 320, 200, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return NO_WINDOW;
    SdlInput sdl;
    // Without this hook the polled events would not reach the input devices. It holds sdl by
    // reference, so events may be polled only while sdl exists.
    display.event_hook = [&sdl](const SDL_Event& e) { sdl.handle(e); };
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    r.check(window != nullptr, "no window");
    if (!window) return 1;
    r.check(std::string(SDL_GetCurrentVideoDriver()) == "x11", "not an X window");
    // Takes in the events that opening the window queued, before the actions exist and the test
    // pushes its own.
    display.poll_events();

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

    push_key(window, SDL_SCANCODE_F, SDLK_f, true);
    push_click(window, 40, 60, true);
    push_click(window, 40, 60, false);
    push_key(window, SDL_SCANCODE_F, SDLK_f, false);
    display.poll_events();
    tree.advance(1.0 / 60.0);
    // The order follows the pushes: the key first, then the click in both phases. The two releases
    // add nothing, because the handlers ask only for presses.
    r.check(world->heard == "World:interact World:swing World:unhandled_swing ",
            "world heard: " + world->heard);
    r.check(overlay->heard == "Overlay:interact Overlay:swing Overlay:unhandled_swing ",
            "overlay heard: " + overlay->heard);
    r.check(Input::get_singleton()->get_mouse_position() == Vector2(40, 60),
            "the pointer is not where it clicked");

    // The overlay (later in the tree) takes the click: the world never hears it.
    world->heard.clear();
    overlay->heard.clear();
    overlay->take_swing = true;
    push_click(window, 10, 10, true);
    display.poll_events();
    // The click is checked right after the poll, with no tree.advance() between, so it must be
    // delivered during poll_events(). Neither node may log unhandled_swing either.
    r.check(overlay->heard == "Overlay:swing ", "overlay heard: " + overlay->heard);
    r.check(world->heard.empty(), "world heard a taken click: " + world->heard);
    // Taking the event stops the other handlers but not the held state. No release was pushed for
    // this click, so swing stays down.
    r.check(Input::get_singleton()->is_action_pressed("swing"), "swing is not held");

    AudioServer& server = *AudioServer::get_singleton();
    // The capture has to exist before the device is opened, or the warning about a missing output
    // would be missed.
    WarningCapture warnings;
    r.check(server.open_device() == OK, "no sound output at all");
    if (!server.get_device()) return 1;
    // This machine may have a sound card; without one the game plays to no output, saying so once.
    r.check(warnings.lines().size() == (server.get_device()->is_no_output() ? 1u : 0u),
            "unexpected warnings");
    // One second of mono sound at 44100 Hz. A step of 0.06 radians per sample is about 421 Hz, and
    // the peak of 5000 fits well within 16 bits.
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(5000 * std::sin(0.06 * i));
    auto* camera = new Camera2D();
    camera->set_position(Vector2(200, 100));
    tree.get_root()->add_child(camera);
    camera->make_current();
    auto* p = new AudioStreamPlayer2D();
    p->set_stream(AudioStream::from_samples(44100, 1, std::move(samples)));
    p->set_max_distance(1400.0f);
    p->set_attenuation(1.6f);
    p->set_position(Vector2(900, 100));
    tree.get_root()->add_child(p);
    p->play();
    tree.advance(1.0 / 60.0);
    uint64_t voice = p->get_playback().get_voice();
    r.check(voice != 0 && server.get_device()->voice_is_playing(voice), "the sound is not playing");
    float gain = server.get_device()->voice_get_gain(voice);
    // The sound is 900 - 200 = 700 pixels from the camera, half of the 1400 maximum. Half raised
    // to the attenuation of 1.6 gives a gain of about 0.33.
    r.check(std::abs(gain - std::pow(0.5f, 1.6f)) < 1e-5f, "the voice's gain is " + std::to_string(gain));
    r.check(p->get_pan() == 1.0f, "a sound far right does not pan right");
    // The shared server is reset while the tree and its player still exist; both locals go away on
    // return.
    server.reset();
    return r.failures.empty() ? 0 : 1;
}

// The window process's exit code and report. It leaves without the leak check, which the desktop
// libraries that a window loads (GL driver, D-Bus) upset at exit.
int run_child(std::string& failures) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // Text still buffered at the fork would be copied into the child and printed twice, as the
    // child flushes too.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Report r;
        int code = window_scenario(r);
        if (!r.failures.empty()) (void)!write(fds[1], r.failures.data(), r.failures.size());
        // _exit() skips the usual flush along with the exit handlers, so the output is flushed by
        // hand.
        std::fflush(nullptr);
        _exit(code);
    }
    // The parent must close its own write end, or read() would never report the end of the data.
    // The pipe is emptied before waitpid(), since a child blocked on a full pipe could not exit.
    // If fork failed, the read ends at once and -1 is returned below.
    close(fds[1]);
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0) failures.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal gives 128 plus the signal number, such as 139 for signal 11,
    // which cannot be mistaken for NO_WINDOW.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

TEST(SdlWindow, KeysAndClicksReachActionHandlersInOrderAndAPositionalSoundPlaysAtTheCurvesGain) {
    std::string why;
    if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
    std::string failures;
    int code = run_child(failures);
    if (code == NO_WINDOW) {
        // The display named in DISPLAY may be gone; a private one is the second chance.
        unsetenv("DISPLAY");
        if (!ensure_display(why)) GTEST_SKIP() << "no display can be made: " << why;
        failures.clear();
        code = run_child(failures);
    }
    if (code == NO_WINDOW) GTEST_SKIP() << "no window can be opened on any display";
    // Both the code and the text are checked, because a child that crashes may leave no text at
    // all.
    EXPECT_EQ(code, 0) << failures;
    EXPECT_EQ(failures, "");
}
