#pragma once

#include <cstdint>
#include <string>

#include "engine/core/clock.h"
#include "engine/scene/scene_tree.h"

// The window sizes at which the screens' windowed checks look at what the player sees: the usual one,
// one too small for the atlas's sidebar, and a large one.
struct ScreenSize {
    int w;
    int h;
};
inline constexpr ScreenSize SCREEN_SIZES[] = {{1280, 720}, {960, 540}, {1920, 1080}};

// "atlas_" and 1280 by 720 give "atlas_1280x720.png".
inline std::string screen_shot_name(const char* what, ScreenSize s) {
    return std::string(what) + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

// Frames of game time with the manual process clock moving along, so what ages by that clock (pings,
// the dawn's real seconds) ages with the frames.
inline void run_clocked_seconds(SceneTree& tree, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += SceneTree::PHYSICS_STEP) {
        Clock::advance_manual(static_cast<uint64_t>(SceneTree::PHYSICS_STEP * 1e6));
        tree.advance(SceneTree::PHYSICS_STEP);
    }
}
