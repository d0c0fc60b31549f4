#include <gtest/gtest.h>

#include "tests/game/world/wave_fixture.h"

// The last kill: the count's 0, the clear's 0, then the defeat; time runs at 0.3 at once, still after
// 0.3 s of real time, and is back to 1 at 0.8 s.
TEST_F(WaveTest, TheLastKillEndsTheNightmareInSlowMotion) {
    nightmare();
    ASSERT_EQ(wave->remaining, 5);
    recorder.watch(wave->remaining_changed, "remaining_changed");
    recorder.watch(wave->completed, "completed");
    recorder.watch(realms->realm_changed, "realm_changed");
    std::vector<NightmareSpider*> spiders = living();
    for (size_t i = 0; i + 1 < spiders.size(); ++i) kill(spiders[i]);
    EXPECT_EQ(wave->remaining, 1);
    EXPECT_EQ(tree.get_time_scale(), 1.0);
    recorder.clear();
    bool locked_at_completion = true;
    wave->completed.connect([&] { locked_at_completion = realms->nightmare_locked; });

    kill(spiders.back());
    using E = SignalRecorder::Entry;
    // The recorder hears the realm after the wave, whose clear gives the second 0.
    EXPECT_EQ(recorder.entries, (std::vector<E>{{"remaining_changed", Array{int64_t(0)}},
                                                {"remaining_changed", Array{int64_t(0)}},
                                                {"realm_changed", Array{int64_t(DimensionManager::FOREST)}},
                                                {"completed", Array{}}}));
    EXPECT_FALSE(locked_at_completion);
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), NightmareWave::SLOW_SCALE);

    run_real(0.28);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), NightmareWave::SLOW_SCALE);
    EXPECT_NEAR(tree.get_physics_delta(), SceneTree::PHYSICS_STEP * 0.3, 1e-12);
    run_real(0.27);
    EXPECT_GT(tree.get_time_scale(), NightmareWave::SLOW_SCALE);
    EXPECT_LT(tree.get_time_scale(), 1.0);
    run_real(0.27);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), 1.0);
    EXPECT_FALSE(wave->is_slowing());
}

// A second last kill while time still creeps starts the slow motion afresh.
TEST_F(WaveTest, ASecondSlowMotionReplacesTheFirst) {
    nightmare();
    kill(living().front());
    for (NightmareSpider* s : living()) kill(s);
    run_real(0.6);
    ASSERT_GT(tree.get_time_scale(), 0.3);
    nightmare();
    for (NightmareSpider* s : living()) kill(s);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), 0.3);
    run_real(0.5);
    EXPECT_LT(tree.get_time_scale(), 1.0);
    run_real(0.35);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), 1.0);
}

TEST_F(WaveTest, DeathsOfCreaturesItDoesNotTrackAreNotCounted) {
    nightmare();
    auto* guard = new NightmareSpider();
    guard->set_position(Vector2(300, 300));
    entities->add_child(guard);
    recorder.watch(wave->remaining_changed, "remaining_changed");
    kill(guard);
    NightmareSpider* tracked = living().front();
    kill(tracked);
    kill(tracked);
    EXPECT_EQ(wave->remaining, 4);
    EXPECT_EQ(recorder.count("remaining_changed"), 1u);
}

// Leaving the Nightmare for any other reason (the final dawn, say) frees the living creatures of the
// wave and is no defeat; a dying one finishes its collapse.
TEST_F(WaveTest, LeavingTheNightmareClearsTheWaveWithoutADefeat) {
    nightmare();
    recorder.watch(wave->completed, "completed");
    recorder.watch(wave->remaining_changed, "remaining_changed");
    std::vector<NightmareSpider*> spiders = living();
    kill(spiders.front());
    ObjectRef<NightmareSpider> dying = spiders.front();
    ObjectRef<NightmareSpider> alive = spiders.back();
    realms->set_realm(DimensionManager::FOREST);
    EXPECT_EQ(wave->remaining, 0);
    EXPECT_FALSE(realms->nightmare_locked);
    EXPECT_FALSE(alive->is_in_group("nightmare_spiders"));
    EXPECT_FALSE(alive->is_in_group("melee_targets"));
    EXPECT_EQ(recorder.count("completed"), 0u);
    EXPECT_EQ(recorder.entries.back(), (SignalRecorder::Entry{"remaining_changed", Array{int64_t(0)}}));
    frame();
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_NE(dying.get(), nullptr);
    EXPECT_EQ(tree.get_node_count_in_group("nightmare_spiders"), 0u);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), 1.0);
}

// The world going away releases the lock and the slowed time.
TEST_F(WaveTest, LeavingTheTreeReleasesTheLockAndTheTimeScale) {
    nightmare();
    for (NightmareSpider* s : living()) kill(s);
    realms->set_realm(DimensionManager::NIGHTMARE);
    frame();
    ASSERT_TRUE(realms->nightmare_locked);
    tree.set_time_scale(0.3);
    world->queue_free();
    frame();
    EXPECT_FALSE(realms->nightmare_locked);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), 1.0);
    run_real(1.0);
    EXPECT_DOUBLE_EQ(tree.get_time_scale(), 1.0);
}

// A world made while the valley already is in the Nightmare gets its wave at the end of that frame.
TEST_F(WaveTest, AWaveEnteringTheNightmareRisesAtTheEndOfTheFrame) {
    world->remove_child(wave);
    realms->set_realm(DimensionManager::NIGHTMARE);
    frame();
    world->add_child(wave);
    EXPECT_EQ(wave->remaining, 0);
    frame();
    EXPECT_EQ(wave->remaining, 5);
    EXPECT_TRUE(realms->nightmare_locked);
}
