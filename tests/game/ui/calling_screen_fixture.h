/*
 * Sets up a CallingScreen on a tree with the game's services, and gives tests a way to fill the
 * ranger's stash and read back which boons are shown. The services must be installed before the
 * profile is fetched and the hall is added.
 */
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "game/game_scenes.h"
#include "game/items/boons.h"
#include "game/services/profile.h"
#include "game/services/services.h"
#include "game/ui/calling_screen.h"

// The calling hall alone on a game tree with its services, on the real profile.
class CallingScreenTest : public testing::Test {
protected:
    void SetUp() override {
        register_game_scenes();
        Services::install(tree);
        profile = Services::profile(&tree);
        profile->persistent = false;
        hall = new CallingScreen();
        tree.get_root()->add_child(hall);
        frame();
    }
    void frame() { tree.advance(SceneTree::PHYSICS_STEP); }
    // `count` distinct boons of the ranger, one copy each, in the stash.
    std::vector<StringName> own(size_t count) {
        std::vector<StringName> owned;
        Profile::Record& record = profile->calling(StringName("ranger"));
        for (const auto& [id, row] : Boons::DATA) {
            if (owned.size() == count) break;
            // Boons of another calling are passed over; those with no calling count for the ranger
            // too. The result follows the order of DATA and is shorter than `count` if the rows
            // run out.
            if (!row.calling.empty() && row.calling != StringName("ranger")) continue;
            record.stash.push_back({id, 1});
            owned.push_back(id);
        }
        // The stash was written directly, so the signal is sent by hand; the hall rebuilds in the
        // frame after it.
        profile->changed.emit();
        frame();
        return owned;
    }
    std::vector<StringName> shown_stash() {
        std::vector<StringName> out;
        for (Button* b : hall->stash_buttons())
            out.push_back(b->get_meta(StringName("boon")).to_string_name());
        return out;
    }

    SceneTree tree;
    Profile* profile = nullptr;
    CallingScreen* hall = nullptr;
};

