#include <gtest/gtest.h>

#include <cmath>

#include "game/world/map_area.h"
#include "tests/game/world/wave_fixture.h"
#include "tests/support/warning_capture.h"

namespace {

constexpr double TAU = 6.283185307179586;

}  // namespace

// The wave rises once the frame is done, so every listener of the change has acted on an empty valley.
TEST_F(WaveTest, RisesAtTheEndOfTheFrameAfterTheOtherListeners) {
    int64_t seen_by_listener = -1;
    realms->realm_changed.connect([&](DimensionManager::Realm) { seen_by_listener = wave->remaining; });
    recorder.watch(wave->remaining_changed, "remaining_changed");
    realms->set_realm(DimensionManager::NIGHTMARE);
    EXPECT_EQ(seen_by_listener, 0);
    EXPECT_EQ(wave->remaining, 0);
    EXPECT_FALSE(realms->nightmare_locked);
    frame();
    EXPECT_EQ(wave->remaining, 5);
    EXPECT_TRUE(realms->nightmare_locked);
    EXPECT_TRUE(wave->has_grid());
    EXPECT_EQ(recorder.entries,
              (std::vector<SignalRecorder::Entry>{{"remaining_changed", Array{int64_t(5)}}}));
    EXPECT_EQ(count_breed(NightmareSpider::WEAVER), 5);
    EXPECT_EQ(tree.get_node_count_in_group("nightmare_spiders"), 5u);
    int64_t experience = 0;
    for (NightmareSpider* s : living()) experience += s->experience;
    EXPECT_EQ(wave->experience_total, experience);
}

// Out of sight in the ring: from 640 px, below 1150 px, beyond the view grown by 80 px.
TEST_F(WaveTest, SpawnsInTheRingOutOfSight) {
    wave->level = 29;
    nightmare();
    const Rect2 seen = wave->spawn_view.grow(NightmareWave::OFFSCREEN_MARGIN);
    EXPECT_NEAR(wave->spawn_view.size.x, 1280.0f, 0.01f);
    ASSERT_FALSE(living().empty());
    for (NightmareSpider* s : living()) {
        const Vector2 cell = s->route.front();
        const float d = cell.length();
        EXPECT_GE(d, NightmareWave::SPAWN_CLEARANCE);
        EXPECT_LT(d, NightmareWave::SPAWN_RADIUS);
        EXPECT_FALSE(seen.has_point(cell)) << cell.x << "," << cell.y;
        EXPECT_EQ(s->get_global_position(), cell + s->spread);
    }
}

// Without a living player the groups do not hunt; they head for points 96 px from the fire, spread evenly.
TEST_F(WaveTest, WithoutPlayersGroupsHeadForEvenPointsAboutTheFire) {
    nightmare();
    const std::vector<NightmareSpider*> spiders = living();
    ASSERT_EQ(spiders.size(), 5u);
    for (size_t i = 0; i < spiders.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(spiders[i]->hunter);
        const double angle = TAU * static_cast<double>(i) / 5.0;
        const Vector2 goal(static_cast<float>(std::cos(angle) * 96.0),
                           static_cast<float>(std::sin(angle) * 96.0));
        EXPECT_LE(spiders[i]->destination.distance_to(goal), 24.0f);
        EXPECT_EQ(spiders[i]->destination, spiders[i]->route.back());
    }
}

// Level 4: three weavers, two spitter groups and two packs of two or three stalkers who share a route.
TEST_F(WaveTest, LevelFourBringsSpittersAndPacksThatHunt) {
    Player* player = add_player(Vector2(30, 40));
    wave->level = 4;
    nightmare();
    EXPECT_EQ(count_breed(NightmareSpider::WEAVER), 3);
    EXPECT_EQ(count_breed(NightmareSpider::SPITTER) + count_breed(NightmareSpider::WEB_SPITTER), 2);
    const int stalkers = count_breed(NightmareSpider::STALKER);
    EXPECT_GE(stalkers, 4);
    EXPECT_LE(stalkers, 6);
    std::vector<Vector2> pack_starts;
    for (NightmareSpider* s : living()) {
        EXPECT_TRUE(s->hunter);
        // A hunter's route leads to its prey.
        EXPECT_LE(s->route.back().distance_to(player->get_global_position()), 48.0f);
        if (s->breed() != NightmareSpider::STALKER) {
            EXPECT_EQ(s->spread, Vector2());
            EXPECT_EQ(s->pace, 1.0);
            continue;
        }
        EXPECT_LE(s->spread.length(), NightmareWave::PACK_SCATTER + 1e-4);
        EXPECT_GE(s->pace, NightmareWave::PACK_PACE_MIN);
        EXPECT_LE(s->pace, NightmareWave::PACK_PACE_MAX);
        if (std::find(pack_starts.begin(), pack_starts.end(), s->route.front()) == pack_starts.end())
            pack_starts.push_back(s->route.front());
    }
    EXPECT_EQ(pack_starts.size(), 2u);
}

TEST_F(WaveTest, LevelTwentyNineBringsTheFullPlan) {
    wave->level = 29;
    nightmare();
    EXPECT_EQ(count_breed(NightmareSpider::WEAVER), 9);
    EXPECT_EQ(count_breed(NightmareSpider::SPITTER) + count_breed(NightmareSpider::WEB_SPITTER), 5);
    const int stalkers = count_breed(NightmareSpider::STALKER);
    EXPECT_GE(stalkers, 18);
    EXPECT_LE(stalkers, 27);
    EXPECT_NEAR(wave->last_plan.insane, 0.40, 1e-9);
    EXPECT_NEAR(wave->last_plan.hard, 0.45, 1e-9);
}

// The variants follow the plan's shares: 40 % insane, 45 % hard, the rest normal.
TEST_F(WaveTest, VariantsFollowThePlanShares) {
    wave->level = 29;
    int counts[NightmareSpider::VARIANT_COUNT] = {};
    int total = 0;
    for (int round = 0; round < 12; ++round) {
        nightmare();
        for (NightmareSpider* s : living()) ++counts[s->variant()];
        total += static_cast<int>(living().size());
        realms->set_realm(DimensionManager::FOREST);
        frame();
    }
    ASSERT_GT(total, 300);
    EXPECT_NEAR(double(counts[NightmareSpider::INSANE]) / total, 0.40, 0.07);
    EXPECT_NEAR(double(counts[NightmareSpider::HARD]) / total, 0.45, 0.07);
    EXPECT_NEAR(double(counts[NightmareSpider::NORMAL]) / total, 0.15, 0.06);
}

TEST_F(WaveTest, TheResearchStationShrinksThePlan) {
    struct Row {
        int level;
        int64_t weavers;
        int64_t packs;
    };
    for (const Row& r : {Row{1, 4, 0}, Row{4, 4, 2}, Row{29, 11, 7}}) {
        SCOPED_TRACE(r.level);
        wave->level = r.level;
        wave->size_scale = 0.8;
        nightmare();
        EXPECT_EQ(wave->last_plan.weavers, r.weavers);
        EXPECT_EQ(wave->last_plan.packs, r.packs);
        if (r.level == 1) {
            EXPECT_EQ(wave->remaining, 4);
        }
        realms->set_realm(DimensionManager::FOREST);
        frame();
    }
}

// A second start without reinforcements does nothing; reinforcements add a full plan and keep the
// experience growing; nothing starts outside the Nightmare.
TEST_F(WaveTest, GuardsAgainstDoubleStartsAndAddsReinforcements) {
    wave->start();
    EXPECT_EQ(wave->remaining, 0);
    EXPECT_FALSE(wave->has_grid());

    nightmare();
    ASSERT_EQ(wave->remaining, 5);
    const int64_t experience = wave->experience_total;
    wave->start();
    realms->set_realm(DimensionManager::NIGHTMARE);
    frame();
    EXPECT_EQ(wave->remaining, 5);
    EXPECT_EQ(wave->experience_total, experience);

    wave->start(true);
    EXPECT_EQ(wave->remaining, 10);
    EXPECT_GT(wave->experience_total, experience);
    int64_t sum = 0;
    for (NightmareSpider* s : living()) sum += s->experience;
    EXPECT_EQ(wave->experience_total, sum);

    // A new wave after the valley came back starts counting afresh.
    realms->set_realm(DimensionManager::FOREST);
    frame();
    nightmare();
    EXPECT_EQ(wave->remaining, 5);
    EXPECT_LT(wave->experience_total, sum);
}

// With no open cell in the ring the valley leaves the Nightmare at once, and nobody hears of a defeat.
TEST_F(WaveTest, NoOpenRingCellEndsTheNightmareAtOnce) {
    rock(Vector2(), MapArea::RECT.size * 1.1f);
    recorder.watch(wave->completed, "completed");
    WarningCapture warnings;
    nightmare();
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_FALSE(realms->nightmare_locked);
    EXPECT_EQ(wave->remaining, 0);
    EXPECT_EQ(recorder.count("completed"), 0u);
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_NE(warnings.lines()[0].find(NightmareWave::NO_SPAWN), std::string::npos);
}

// An announced side is used when it holds enough cells out of sight, and serves one start either way.
TEST_F(WaveTest, AnAnnouncedApproachServesOneStart) {
    wave->approach = 0.0;
    wave->level = 29;
    nightmare();
    EXPECT_TRUE(std::isnan(wave->approach));
    for (NightmareSpider* s : living()) {
        const Vector2 p = s->route.front();
        EXPECT_LT(std::abs(std::atan2(p.y, p.x)), NightmareWave::APPROACH_SPREAD) << p.x << "," << p.y;
    }
}

TEST_F(WaveTest, AnApproachWithTooFewCellsIsIgnoredButUsedUp) {
    // The whole eastern side of the ring is rock.
    rock(Vector2(900, 0), Vector2(1200, 2400));
    wave->approach = 0.0;
    WarningCapture warnings;
    nightmare();
    EXPECT_TRUE(std::isnan(wave->approach));
    EXPECT_EQ(wave->remaining, 5);
    EXPECT_TRUE(warnings.lines().empty());
    for (NightmareSpider* s : living()) {
        const Vector2 p = s->route.front();
        EXPECT_GE(std::abs(std::atan2(p.y, p.x)), NightmareWave::APPROACH_SPREAD) << p.x << "," << p.y;
    }
}

TEST_F(WaveTest, PrepareApproachAnnouncesAUniformAngle) {
    for (int i = 0; i < 50; ++i) {
        const double a = wave->prepare_approach();
        EXPECT_EQ(a, wave->approach);
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, TAU);
    }
}

// A far zoomed-out view hides too few cells, so the creatures may rise in sight.
TEST_F(WaveTest, AViewThatShowsTheWholeRingSpawnsInSight) {
    camera->set_zoom(Vector2(0.2f, 0.2f));
    nightmare();
    EXPECT_EQ(wave->remaining, 5);
    const Rect2 seen = wave->spawn_view.grow(NightmareWave::OFFSCREEN_MARGIN);
    for (NightmareSpider* s : living()) EXPECT_TRUE(seen.has_point(s->route.front()));
}

// A creature's call for a new route is answered at once, toward the goal it had.
TEST_F(WaveTest, AnswersACreaturesCallForANewRoute) {
    nightmare();
    NightmareSpider* s = living().front();
    const Vector2 goal = s->destination - s->spread;
    s->set_global_position(Vector2(-300, 300));
    s->waypoint = 3;
    s->rerouted.emit(s);
    EXPECT_EQ(s->waypoint, 0);
    EXPECT_LE(s->route.front().distance_to(Vector2(-300, 300)), 48.0f);
    EXPECT_LE(s->route.back().distance_to(goal), 48.0f);
    EXPECT_EQ(s->destination, s->route.back() + s->spread);
}
