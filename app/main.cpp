#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/audio/audio_server.h"
#include "engine/core/clock.h"
#include "engine/input/sdl_input.h"
#include "engine/io/args.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/world/world.h"

namespace {

// A frame longer than this (a stall, a debugger stop) is counted as this long, so the world does not leap.
constexpr double MAX_FRAME_SECONDS = 0.25;

// The world is the main scene; it enters the tree at the end of the first frame.
bool open_world(SceneTree& tree) {
    if (tree.change_scene(World::SCENE) == OK) return true;
    std::fprintf(stderr, "quorvel: the world scene \"%s\" is not registered\n", World::SCENE);
    return false;
}

// The self-check quits the tree with its verdict; a run that ends before it gave one has failed.
int exit_status(const SceneTree& tree) {
    if (Args::process().release_smoke() && !tree.is_quit_requested()) {
        std::fprintf(stderr, "quorvel: the release self-check ended before its verdict\n");
        return 1;
    }
    return tree.get_exit_code();
}

// Runs the tree without a window for `frames` frames (until it quits when that is negative).
int run_headless(long frames) {
    SceneTree tree;
    // The services come before any scene and outlive every reload of the world.
    Services::install(tree);
    if (!open_world(tree)) return 1;
    for (long i = 0; (frames < 0 || i < frames) && !tree.is_quit_requested(); ++i)
        tree.advance(SceneTree::PHYSICS_STEP);
    return exit_status(tree);
}

// Runs the tree in a window until it quits (or for `frames` frames when that is not negative).
int run_windowed(long frames) {
    DisplayServer display;
    if (display.open("Quorvel", 1280, 720) != OK) {
        std::fprintf(stderr, "quorvel: %s (run with --headless to play without a window)\n",
                     DisplayServer::last_error.c_str());
        return 1;
    }
    GLCanvasBackend backend;
    String message;
    if (backend.init(message) != OK) {
        std::fprintf(stderr, "quorvel: %s\n", message.c_str());
        return 1;
    }
    // Sound plays once there is a window; a machine without a sound card plays to no output.
    // The device's own warning says why it did not open.
    (void)AudioServer::get_singleton()->open_device();
    SceneTree tree;
    Services::install(tree);
    if (!open_world(tree)) return 1;
    CanvasRenderer renderer(&tree);
    Viewport* viewport = tree.get_root_viewport();
    viewport->set_size(display.get_window_size());
    SdlInput input;
    if (!input.init())
        std::fprintf(stderr, "quorvel: game controllers are unavailable: %s\n", SdlInput::last_error.c_str());
    input.set_fallback_viewport_size(viewport->get_size());
    display.size_changed.connect([viewport, &input](Vector2 size) {
        viewport->set_size(size);
        input.set_fallback_viewport_size(size);
    });
    display.event_hook = [&input](const SDL_Event& event) { input.handle(event); };
    // The tree decides: the menu may ask before the game quits.
    display.close_requested.connect([&tree] { tree.request_close(); });
    uint64_t last = Clock::get_ticks_usec();
    for (long i = 0; (frames < 0 || i < frames) && !tree.is_quit_requested(); ++i) {
        display.poll_events();
        uint64_t now = Clock::get_ticks_usec();
        double delta = std::min(MAX_FRAME_SECONDS, static_cast<double>(now - last) / 1e6);
        last = now;
        tree.advance(delta);
        renderer.render(backend);
        display.swap_buffers();
    }
    AudioServer::get_singleton()->close_device();
    return exit_status(tree);
}

// The frame count of `--frames`, or -1 (run until quit) when it is absent; false when it is given but is no
// count the loop can reach.
bool read_frames(const Args& args, long& frames) {
    frames = -1;
    String text;
    // A bare `--frames` at the end has no value, yet was surely meant as a count.
    if (!args.get_value("--frames", text) && !args.has("--frames")) return true;
    char* end = nullptr;
    errno = 0;
    long count = std::strtol(text.c_str(), &end, 10);
    bool whole = !text.empty() && end && *end == '\0' && errno != ERANGE && count >= 0;
    if (!whole) {
        std::fprintf(stderr, "quorvel: --frames wants a whole number of frames, got \"%s\"\n", text.c_str());
        return false;
    }
    frames = count;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    register_game_scenes();
    Args::set_process(Args(argc, argv));
    const Args& args = Args::process();
    long frames = -1;
    if (!read_frames(args, frames)) return 2;
    if (args.headless() && args.capture()) {
        std::fprintf(stderr,
                     "quorvel: --capture saves pictures of the window, so it cannot run with --headless\n");
        return 2;
    }
    // A headless start runs one frame unless told otherwise; the self-check runs until its verdict.
    if (args.headless()) return run_headless(frames < 0 && !args.release_smoke() ? 1 : frames);
    return run_windowed(frames);
}
