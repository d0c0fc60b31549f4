#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/vector2.h"
#include "engine/input/input_enums.h"
#include "engine/input/sdl_input.h"
#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/canvas_window.h"

class Button;
class GameMenu;
class Hud;
class Player;
class World;

// The game as its executable runs it in a window, played by a script instead of a person: the window's
// loop polls SDL and hands every event to the input devices, so the script's keys and pointer go in as
// SDL events and its pad as the pad layer's events, and nothing reaches the rules any other way. Each
// frame is one physics step on the manual clock, so a run plays the same however slow the machine is.
// Pictures of the window are saved under the names the script gives them; what went wrong is collected
// as lines, for the test process to report.
class WholeRunWindow {
public:
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 720;
    // The pad the script plugs in.
    static constexpr int PAD = 0;
    // The window shows every this many frames: drawing the whole forest in software is what costs, and
    // what is seen between the pictures is not checked.
    static constexpr int DRAW_EVERY = 20;

    WholeRunWindow() = default;
    WholeRunWindow(const WholeRunWindow&) = delete;
    WholeRunWindow& operator=(const WholeRunWindow&) = delete;

    // Opens the window and the game's main scene, as the executable does; 0 when it did, else the child's
    // exit code for the failure.
    int open();

    // Runs `count` frames.
    void frames(int count);
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    // Runs frames until `done` holds (answers true) or `limit` seconds have passed (answers false).
    bool until(const std::function<bool()>& done, double limit);

    // The keyboard and the pointer, through SDL's queue.
    void key(SDL_Scancode scancode, bool down);
    void tap(SDL_Scancode scancode);
    void point(Vector2 screen);
    void press(Vector2 screen, uint8_t button, bool down);
    void click(Vector2 screen, uint8_t button = SDL_BUTTON_LEFT);
    // Moves the pointer onto the middle of a shown button and clicks it; false when there is no such
    // shown, enabled button.
    bool click_button(Button* button);
    // The pad's left stick, pushed toward `direction` (zero lets it go).
    void stick(Vector2 direction);

    // Walks with the stick toward `target` until within `near` of it; false when the player got no nearer
    // for a while or `limit` seconds passed.
    bool walk_to(Vector2 target, float near, double limit = 20.0);

    // Draws the frame, saves it as `name` and answers it.
    std::shared_ptr<Image> shot(const std::string& name);

    // A check of what the player would see: `what` is kept when `ok` does not hold. Answers `ok`.
    bool check(bool ok, const std::string& what);
    const std::string& failures() const { return _failures; }

    SceneTree tree;
    World* world() const;
    GameMenu* menu() const;
    Hud* hud() const;
    Player* player() const;
    Vector2 on_screen(Vector2 world_point) const;

private:
    void _frame();
    void _draw();

    CanvasWindow _window;
    SdlInput _input;
    std::unique_ptr<CanvasRenderer> _renderer;
    Uint32 _window_id = 0;
    Vector2 _stick;
    int64_t _frame_count = 0;
    std::string _failures;
};
