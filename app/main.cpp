#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/scene/scene_tree.h"
#include "game/game_scenes.h"
#include "game/services/services.h"

namespace {

int run_headless(long frames) {
    SceneTree tree;
    // The services come before any scene and outlive every reload of the world.
    Services::install(tree);
    // Gap: the world scene becomes the main scene here once the world root joins the game.
    for (long i = 0; i < frames && !tree.is_quit_requested(); ++i) tree.advance(SceneTree::PHYSICS_STEP);
    return tree.get_exit_code();
}

}  // namespace

int main(int argc, char** argv) {
    register_game_scenes();
    bool headless = false;
    long frames = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || frames < 0) {
                std::fprintf(stderr, "quorvel: --frames wants a whole number of frames, got \"%s\"\n",
                             argv[i]);
                return 2;
            }
        }
    }
    if (!headless) {
        std::fprintf(stderr,
                     "quorvel: this build has no window support yet; run with --headless --frames N\n");
        return 1;
    }
    return run_headless(frames < 0 ? 1 : frames);
}
