/*
 * Drives the real game in an SDL window, one frame at a time, under a clock that moves only when a
 * frame runs. Keys and mouse go through SDL's event queue and are picked up by the next frame's
 * poll, while walking feeds joypad motion straight to the input singleton. open() must succeed
 * first, since it sets up the window, clock, services, renderer and world the other methods use.
 * Failed checks gather as lines of text for the caller to report.
 */
#include "tests/game/world/whole_run_window.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/clock.h"
#include "engine/input/input.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/ui/hud.h"
#include "game/world/world.h"

namespace {

// Whole microseconds: the division gives 16,666, so sixty frames move the clock by 999,960, just
// short of a second.
constexpr uint64_t FRAME_USEC = 1'000'000 / 60;

}  // namespace

// Answers 0 once a world is running. The window's own failure code is passed on, 3 means the scene
// change was refused and 4 that no world stood after the first frame.
int WholeRunWindow::open() {
    if (int failed = _window.open("Quorvel", WIDTH, HEIGHT)) return failed;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    _window_id = window ? SDL_GetWindowID(window) : 0;
    // The clock turns manual before the services and the scene are set up, so none of them starts
    // on real time.
    Clock::use_manual(1'000'000'000);
    register_game_scenes();
    Services::install(tree);
    Viewport* viewport = tree.get_root_viewport();
    viewport->set_size(_window.display.get_window_size());
    _input.set_fallback_viewport_size(viewport->get_size());
    _window.display.event_hook = [this](const SDL_Event& event) { _input.handle(event); };
    _window.display.close_requested.connect([this] { tree.request_close(); });
    _renderer = std::make_unique<CanvasRenderer>(&tree);
    Input::get_singleton()->set_joy_connected(PAD, true, "scripted pad");
    if (tree.change_scene(World::SCENE) != OK) return 3;
    _frame();
    return world() ? 0 : 4;
}

// Events are polled before the tree advances, so input pushed since the last frame acts in this
// one. Only one frame in DRAW_EVERY is drawn.
void WholeRunWindow::_frame() {
    _window.display.poll_events();
    Clock::advance_manual(FRAME_USEC);
    tree.advance(SceneTree::PHYSICS_STEP);
    if (++_frame_count % DRAW_EVERY == 0) _draw();
}

void WholeRunWindow::_draw() {
    _renderer->render(_window.backend);
    _window.display.swap_buffers();
}

void WholeRunWindow::frames(int count) {
    for (int i = 0; i < count && !tree.is_quit_requested(); ++i) _frame();
}

// The limit is in game seconds: 2.0 allows 120 frames. Frames that the condition runs itself, as
// when it presses a button, are not counted against it.
bool WholeRunWindow::until(const std::function<bool()>& done, double limit) {
    for (int i = 0; i < static_cast<int>(limit * 60.0); ++i) {
        if (done()) return true;
        if (tree.is_quit_requested()) return false;
        _frame();
    }
    return done();
}

// Only queues the event; a frame must run before the game sees it.
void WholeRunWindow::key(SDL_Scancode scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = _window_id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    SDL_PushEvent(&e);
}

void WholeRunWindow::tap(SDL_Scancode scancode) {
    key(scancode, true);
    frames(2);
    key(scancode, false);
    frames(2);
}

void WholeRunWindow::point(Vector2 screen) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = _window_id;
    e.motion.x = static_cast<Sint32>(std::lround(screen.x));
    e.motion.y = static_cast<Sint32>(std::lround(screen.y));
    SDL_PushEvent(&e);
    frames(1);
}

void WholeRunWindow::press(Vector2 screen, uint8_t button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = _window_id;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(std::lround(screen.x));
    e.button.y = static_cast<Sint32>(std::lround(screen.y));
    SDL_PushEvent(&e);
    frames(1);
}

void WholeRunWindow::click(Vector2 screen, uint8_t button) {
    point(screen);
    press(screen, button, true);
    press(screen, button, false);
    frames(1);
}

// True means the click was sent, not that the button acted on it.
bool WholeRunWindow::click_button(Button* button) {
    if (!button || !button->is_visible_in_tree() || button->is_disabled()) return false;
    click(button->get_global_transform().xform(button->get_size() * 0.5f));
    return true;
}

void WholeRunWindow::stick(Vector2 direction) {
    // Compared with the last direction sent, so small turns add up until they are worth an event.
    if (direction.distance_to(_stick) < 0.02f) return;
    _stick = direction;
    Input* input = Input::get_singleton();
    input->parse_input_event(InputEventJoypadMotion::make(JOY_AXIS_LEFT_X, direction.x, PAD));
    input->parse_input_event(InputEventJoypadMotion::make(JOY_AXIS_LEFT_Y, direction.y, PAD));
}

// The wait also ends when the player is gone or stuck, so the distance is measured again
// afterwards, with 12 units of slack for drift: a near of 30 accepts 42.
bool WholeRunWindow::walk_to(Vector2 target, float near, double limit) {
    float best = 1e9f;
    int since_better = 0;
    bool arrived = until(
        [&] {
            Player* p = player();
            if (!p) return true;
            const Vector2 offset = target - p->get_global_position();
            const float distance = offset.length();
            if (distance <= near) return true;
            // Only a gain of more than 2 units counts as progress; 121 frames without one, about
            // two seconds, end the walk.
            if (distance < best - 2.0f) {
                best = distance;
                since_better = 0;
            } else if (++since_better > 120) {
                return true;  // stuck against something
            }
            stick(offset / distance);
            return false;
        },
        limit);
    stick(Vector2());
    frames(10);
    Player* p = player();
    return arrived && p && p->get_global_position().distance_to(target) <= near + 12.0f;
}

// Draws afresh, as the last frame may have gone undrawn, and reads the pixels before the swap,
// after which the back buffer's content is undefined. No game time passes.
std::shared_ptr<Image> WholeRunWindow::shot(const std::string& name) {
    _renderer->render(_window.backend);
    std::shared_ptr<Image> picture = _window.backend.read_pixels(WIDTH, HEIGHT);
    _window.display.swap_buffers();
    if (picture->save_png(name) != OK) check(false, "could not save " + name);
    std::printf("whole run: %s\n", std::filesystem::absolute(name).c_str());
    std::fflush(stdout);
    return picture;
}

// Each failure takes one line, since the report is read back line by line; a message should hold
// no line break.
bool WholeRunWindow::check(bool ok, const std::string& what) {
    if (!ok) {
        _failures += what + "\n";
        std::fprintf(stderr, "whole run: FAILED %s\n", what.c_str());
    }
    return ok;
}

// Looked up on every call, so ask again after a scene change rather than keep an old pointer.
World* WholeRunWindow::world() const {
    return dynamic_cast<World*>(tree.get_current_scene());
}

GameMenu* WholeRunWindow::menu() const {
    World* w = world();
    return w ? w->get_node_as<GameMenu>("GameMenu") : nullptr;
}

Hud* WholeRunWindow::hud() const {
    World* w = world();
    return w ? w->get_node_as<Hud>("HUD") : nullptr;
}

Player* WholeRunWindow::player() const {
    World* w = world();
    return w ? w->get_node_as<Player>("Entities/Player") : nullptr;
}

Vector2 WholeRunWindow::on_screen(Vector2 world_point) const {
    return tree.get_root_viewport()->world_to_screen(world_point);
}
