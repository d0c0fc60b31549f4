#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/audio_server.h"
#include "engine/render/display_server.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/services/settings.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

// Checks of the sound players that the game makes. A headless run makes none, so the checks run one after
// another in a windowed child, each on a fresh tree with its own entity container.

// Answers an empty text when the check holds, else what went wrong.
using SoundCheck = std::string (*)(SceneTree& tree, Node2D* entities);
struct NamedSoundCheck {
    const char* name;
    SoundCheck check;
};
// The child's exit code for the first check that failed is this plus its place in the list.
constexpr int FIRST_FAILED_SOUND_CHECK = 10;

inline int run_sound_checks_in_window(const char* title, const std::vector<NamedSoundCheck>& checks) {
    DisplayServer display;
    if (display.open(title, 160, 90, DisplayServer::WINDOW_MODE_WINDOWED, false) != OK)
        return WINDOW_UNAVAILABLE;
    // The settings make this bus in the game.
    AudioServer* audio = AudioServer::get_singleton();
    if (audio->get_bus_index(StringName(Settings::EFFECTS_BUS)) < 0) {
        audio->add_bus();
        audio->set_bus_name(audio->get_bus_count() - 1, StringName(Settings::EFFECTS_BUS));
    }
    for (size_t i = 0; i < checks.size(); ++i) {
        SceneTree tree;
        auto* entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        const std::string failure = checks[i].check(tree, entities);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", checks[i].name, failure.c_str());
            return FIRST_FAILED_SOUND_CHECK + static_cast<int>(i);
        }
    }
    return 0;
}

// The whole test: the checks in a windowed child against the generated sounds, failing with the name of
// the first check that did not hold, skipped where no window can be made.
inline void expect_sound_checks_hold(const char* title, const std::vector<NamedSoundCheck>& checks) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    const int code = run_windowed_child([&] { return run_sound_checks_in_window(title, checks); }, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    if (code >= FIRST_FAILED_SOUND_CHECK && code < FIRST_FAILED_SOUND_CHECK + static_cast<int>(checks.size()))
        FAIL() << "failed: " << checks[static_cast<size_t>(code - FIRST_FAILED_SOUND_CHECK)].name;
    EXPECT_EQ(code, 0);
}
