/*
 * Builds a small world around a Survival clock and records its signals, for tests that move time
 * by hand. SetUp installs the services, places the nodes, binds the clock, and only then starts
 * the recorder and the manual process clock. From there run_real turns a span of seconds into
 * frames, moving the process clock and the tree together, while fall() brings a player down
 * without needing a real cause.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/clock.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "tests/support/signal_recorder.h"

// What the player's own fall does before it tells its listeners.
inline void fall(Player* who, const char* cause) {
    // The state is complete before died goes out, so a listener already finds the player dead,
    // with its cause, and out of the group.
    who->dead = true;
    who->killed_by = StringName(cause);
    who->remove_from_group("player");
    who->died.emit();
}

// A world root as the game builds it for the clock: the wave, the camp's fire and the solo player under
// Entities, and the clock bound to the three.
class SurvivalTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come first, as the dimension manager is fetched from the tree on the next line.
        Services::install(tree);
        realms = Services::dimension_manager(&tree);
        world = new Node();
        world->set_name("World");
        tree.get_root()->add_child(world);
        tree.set_current_scene(world);
        wave = new NightmareWave();
        wave->set_name("NightmareWave");
        world->add_child(wave);
        Node* entities = new Node();
        entities->set_name("Entities");
        world->add_child(entities);
        fire = new Campfire();
        fire->set_name("Campfire");
        fire->set_position(Vector2(40, -30));
        entities->add_child(fire);
        player = new Player();
        player->set_name("Player");
        // About 1128 units from the fire, so a player found 90 units from it must have been moved
        // there.
        player->set_position(Vector2(900, 700));
        entities->add_child(player);
        clock = new Survival();
        clock->set_name("Survival");
        world->add_child(clock);
        clock->bind(wave, fire, player);
        // Watching starts after bind, so signals sent while the world is built are not recorded.
        recorder.watch(clock->nightmare_rising, "nightmare_rising");
        recorder.watch(clock->nightmare_near, "nightmare_near");
        recorder.watch(clock->clock_changed, "clock_changed");
        recorder.watch(clock->night_began, "night_began");
        recorder.watch(clock->speed_changed, "speed_changed");
        recorder.watch(clock->hour_struck, "hour_struck");
        recorder.watch(clock->ended, "ended");
        recorder.watch(clock->aubrel_broke, "aubrel_broke");
        recorder.watch(realms->realm_changed, "realm_changed");
        // Starts the manual clock at one second, counted in microseconds; it then stands still
        // until something advances it.
        Clock::use_manual(1'000'000);
    }

    // Frames as the game loop makes them: the real time between them comes from the process clock.
    void run_real(double seconds, double frame = 1.0 / 60.0) {
        // Rounds to the nearest whole number of frames: 1.55 s at 60 frames a second gives 93.
        auto frames = static_cast<int64_t>(seconds / frame + 0.5);
        for (int64_t i = 0; i < frames; ++i) {
            uint64_t before = Clock::get_ticks_usec();
            // A sixtieth of a second becomes 16,667 whole microseconds, so those 93 frames last
            // 1.550031 s.
            Clock::advance_manual(static_cast<uint64_t>(frame * 1e6 + 0.5));
            // The step is taken from the clock's own difference, so the tree and the process clock
            // agree on the time passed. Calling tree.advance directly leaves the process clock
            // where it was.
            tree.advance(static_cast<double>(Clock::get_ticks_usec() - before) / 1e6);
        }
    }

    float distance_to_fire(const Player* who) const {
        return (who->get_global_position() - fire->get_global_position()).length();
    }

    SceneTree tree;
    // The pointers refer to nodes in the tree; a test that frees one sets the member to null.
    DimensionManager* realms = nullptr;
    Node* world = nullptr;
    NightmareWave* wave = nullptr;
    Campfire* fire = nullptr;
    Player* player = nullptr;
    Survival* clock = nullptr;
    SignalRecorder recorder;
};
