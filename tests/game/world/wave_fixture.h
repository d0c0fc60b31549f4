#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"
#include "tests/game/world/route_grid_fixture.h"
#include "tests/support/signal_recorder.h"

// What a lethal hit does to a creature before it tells its listeners.
inline void kill(NightmareSpider* spider, Player* killer = nullptr) {
    spider->dead = true;
    spider->remove_from_group("melee_targets");
    spider->remove_from_group("nightmare_spiders");
    spider->died.emit(spider, killer);
}

// A world root as the game builds it for the wave: the camera on the fire, the fire at the origin under
// Entities, and the wave, with the realm service of the game.
class WaveTest : public testing::Test {
protected:
    void SetUp() override {
        Services::install(tree);
        realms = Services::dimension_manager(&tree);
        realms->set_realm(DimensionManager::FOREST);
        realms->nightmare_locked = false;
        world = new Node();
        world->set_name("World");
        tree.get_root()->add_child(world);
        tree.set_current_scene(world);
        entities = new Node();
        entities->set_name("Entities");
        world->add_child(entities);
        fire = new Campfire();
        fire->set_name("Campfire");
        entities->add_child(fire);
        camera = new Camera2D();
        camera->set_name("Camera");
        world->add_child(camera);
        wave = new NightmareWave();
        wave->set_name("NightmareWave");
        world->add_child(wave);
        Clock::use_manual(1'000'000);
        Random::seed_shared(7);
    }

    void TearDown() override {
        tree.set_time_scale(1.0);
        realms->set_realm(DimensionManager::FOREST);
        realms->nightmare_locked = false;
    }

    Player* add_player(Vector2 at) {
        auto* player = new Player();
        player->set_name("Player");
        player->set_position(at);
        entities->add_child(player);
        return player;
    }

    StaticBody2D* rock(Vector2 centre, Vector2 size) {
        return plant_world_body(entities, centre, std::make_shared<RectangleShape2D>(size));
    }

    // Turns the valley to the Nightmare and lets the frame end, when the wave rises.
    void nightmare() {
        realms->set_realm(DimensionManager::NIGHTMARE);
        frame();
    }

    // One frame of real time as the game loop makes it.
    void frame(double seconds = 1.0 / 60.0) {
        uint64_t before = Clock::get_ticks_usec();
        Clock::advance_manual(static_cast<uint64_t>(seconds * 1e6 + 0.5));
        tree.advance(static_cast<double>(Clock::get_ticks_usec() - before) / 1e6);
    }

    void run_real(double seconds, double step = 1.0 / 60.0) {
        auto frames = static_cast<int64_t>(seconds / step + 0.5);
        for (int64_t i = 0; i < frames; ++i) frame(step);
    }

    std::vector<NightmareSpider*> living() const {
        std::vector<NightmareSpider*> out;
        for (NightmareSpider* s : wave->tracked())
            if (s) out.push_back(s);
        return out;
    }

    int count_breed(int breed) const {
        int n = 0;
        for (NightmareSpider* s : living()) n += s->breed() == breed;
        return n;
    }

    SceneTree tree;
    DimensionManager* realms = nullptr;
    Node* world = nullptr;
    Node* entities = nullptr;
    Campfire* fire = nullptr;
    Camera2D* camera = nullptr;
    NightmareWave* wave = nullptr;
    SignalRecorder recorder;
};
