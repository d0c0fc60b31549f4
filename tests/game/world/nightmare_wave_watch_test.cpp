#include <gtest/gtest.h>

#include "tests/game/world/wave_fixture.h"

namespace {

// Holds a creature where it is for the watch, as if it could not move.
void hold(NightmareSpider* s, Vector2 at) {
    s->set_global_position(at);
}

}  // namespace

// Lost 950 px from the fire and every player for 8 s, or standing still out of everyone's reach for 10 s:
// brought back 560 px from the fire on its own side, heading for the fire.
TEST_F(WaveTest, TheWatchBringsBackLostAndStuckCreatures) {
    struct Row {
        const char* what;
        Vector2 at;
        int passes_before;  // passes that leave it where it is
    };
    const Row rows[] = {
        {"lost far to the west", Vector2(-1500, 0), 7},
        {"stuck in the north", Vector2(0, -700), 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        nightmare();
        NightmareSpider* s = living().front();
        for (int i = 0; i < r.passes_before; ++i) {
            hold(s, r.at);
            wave->watch_stragglers(1.0);
            ASSERT_EQ(s->get_global_position(), r.at) << i;
        }
        hold(s, r.at);
        wave->watch_stragglers(1.0);
        const Vector2 back = s->get_global_position();
        EXPECT_NEAR(back.length(), NightmareWave::RETURN_DISTANCE, 33.0f);
        EXPECT_GT(back.normalized().dot(r.at.normalized()), 0.99f);
        EXPECT_EQ(s->waypoint, 0);
        EXPECT_NEAR(s->destination.length(), NightmareWave::RETURN_GOAL, 1.0f);
        EXPECT_LE(s->route.back().distance_to(s->destination), 48.0f);
        EXPECT_EQ(wave->remaining, 5);
        realms->set_realm(DimensionManager::FOREST);
        frame();
    }
}

// Near the fire, near a living player or striking, a creature is busy and never stuck.
TEST_F(WaveTest, BusyCreaturesAreNeverStuck) {
    Player* player = add_player(Vector2(-900, 0));
    nightmare();
    std::vector<NightmareSpider*> spiders = living();
    const Vector2 spots[] = {Vector2(150, 0), Vector2(-1100, 0), Vector2(0, 700)};
    spiders[2]->strike_time = 0.1;
    for (int i = 0; i < 14; ++i) {
        for (int k = 0; k < 3; ++k) hold(spiders[k], spots[k]);
        wave->watch_stragglers(1.0);
    }
    for (int k = 0; k < 3; ++k) EXPECT_EQ(spiders[k]->get_global_position(), spots[k]) << k;
    // The player's fall leaves the stray far from everyone: it is lost, then brought back.
    player->dead = true;
    player->remove_from_group("player");
    for (int i = 0; i < 8; ++i) {
        hold(spiders[1], spots[1]);
        wave->watch_stragglers(1.0);
    }
    EXPECT_NEAR(spiders[1]->get_global_position().length(), NightmareWave::RETURN_DISTANCE, 33.0f);
}

// The watch runs once a second on the physics clock while a wave lives.
TEST_F(WaveTest, TheWatchRunsEverySecondOfPhysics) {
    nightmare();
    NightmareSpider* s = living().front();
    s->set_physics_process(false);
    const Vector2 far(-1600, 200);
    hold(s, far);
    run_real(7.9);
    EXPECT_EQ(s->get_global_position(), far);
    run_real(1.2);
    EXPECT_NEAR(s->get_global_position().length(), NightmareWave::RETURN_DISTANCE, 33.0f);
}

// Creatures freed by anything else are dropped by the next watch; with none left the Nightmare ends,
// without the slow motion of a kill.
TEST_F(WaveTest, VanishedCreaturesEndTheWaveAtTheNextWatch) {
    nightmare();
    recorder.watch(wave->completed, "completed");
    recorder.watch(wave->remaining_changed, "remaining_changed");
    for (NightmareSpider* s : living()) s->queue_free();
    frame();
    EXPECT_EQ(wave->remaining, 5);
    run_real(1.0);
    EXPECT_EQ(wave->remaining, 0);
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_FALSE(realms->nightmare_locked);
    EXPECT_EQ(recorder.count("completed"), 1u);
    EXPECT_EQ(recorder.names(),
              (std::vector<std::string>{"remaining_changed", "remaining_changed", "completed"}));
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), 1.0);
}
