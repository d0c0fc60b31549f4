#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/random.h"
#include "engine/ui/label.h"
#include "game/actors/fire_ward.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/ui/game_menu.h"
#include "game/world/nightmare_wave.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/scripted_player.h"

namespace {

// Frames of a whole second: the longest the game still steps, each one running the most physics ticks a
// frame may take (8 of the second's 60), so the creatures move at 2/15 of the clock's pace. The bench
// case BM_WholeWorld/nights29/frame_ms/1000 plays the same run.
constexpr double FRAME = 1.0;
// Twice the run at the clock's own pace: a run still going then has stalled.
constexpr int MOST_FRAMES = int(2 * Survival::NIGHTS * Survival::NIGHT_HOURS * Survival::HOUR_SECONDS);

GameMenu* menu_of(World* world) {
    for (Node* child : world->get_children())
        if (auto* menu = object_cast<GameMenu>(child)) return menu;
    return nullptr;
}

}  // namespace

class WholeRunNights : public WorldTest {};

// All 29 nights on the whole world, played by a ranger who keeps the fire: the run ends at the winning
// dawn or at a loss, and the end page gives the reason the clock gave.
TEST_F(WholeRunNights, TheRangerAtTheFirePlaysToTheEndOfTheRun) {
    // The bench's seed: the two play the same run.
    Random::seed_shared(ScriptedPlayer::SEED);
    World* world = start_playing("ranger");
    ASSERT_NE(world, nullptr);
    ScriptedPlayer script(world, StringName("ranger"));
    ASSERT_TRUE(script.ready());
    GameMenu* menu = menu_of(world);
    ASSERT_NE(menu, nullptr);
    Survival* clock = script.clock();
    Player* player = script.player();
    Campfire* fire = script.fire();
    auto* wave = world->get_node_as<NightmareWave>("NightmareWave");
    DimensionManager* realms = Services::dimension_manager(&tree);
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(realms, nullptr);

    bool ended = false, won = false;
    String reason;
    clock->ended.connect(
        [&](bool w, const String& r) {
            ended = true;
            won = w;
            reason = r;
        },
        world);
    int64_t nightmare_frames = 0, waves_started = 0;
    bool in_nightmare = false;
    float farthest_in_nightmare = 0.0f;
    int frames = 0;
    for (; frames < MOST_FRAMES && !ended; ++frames) {
        tree.advance(FRAME);
        const bool now = realms->current_realm() == DimensionManager::NIGHTMARE;
        waves_started += now && !in_nightmare;
        in_nightmare = now;
        if (!now || player->dead) continue;
        ++nightmare_frames;
        farthest_in_nightmare = std::max(
            farthest_in_nightmare, player->get_global_position().distance_to(fire->get_global_position()));
    }
    std::printf(
        "[ WholeRunNights ] %s at night %lld after %d frames; level %lld, %lld kills, %lld of %lld "
        "Nightmares defeated, %lld swings, %lld casts, %lld feeds: %s\n",
        won ? "won" : "lost", static_cast<long long>(clock->night), frames,
        static_cast<long long>(player->level), static_cast<long long>(player->kills),
        static_cast<long long>(clock->nightmares_defeated), static_cast<long long>(waves_started),
        static_cast<long long>(script.swings), static_cast<long long>(script.casts),
        static_cast<long long>(script.feeds), reason.c_str());

    ASSERT_TRUE(ended) << "the run neither won nor lost in " << frames << " frames, at night "
                       << clock->night;
    // The end page says what the clock said.
    EXPECT_EQ(menu->get_page(), GameMenu::END);
    ASSERT_NE(menu->get_end_reason(), nullptr);
    EXPECT_EQ(menu->get_end_reason()->get_text(), reason);
    if (won) {
        EXPECT_EQ(reason, String(Survival::WIN_REASON));
        EXPECT_TRUE(clock->aubrel());
        EXPECT_FALSE(clock->over);
        EXPECT_EQ(clock->night, Survival::NIGHTS);
    } else {
        EXPECT_TRUE(clock->over);
        EXPECT_TRUE(reason == Survival::PLAYER_FALLEN || reason == Survival::ENTITY_IN_THE_DARK ||
                    reason == Survival::ENTITY_FAR_FROM_FIRE || reason == Survival::POTION_DEATH)
            << reason;
    }
    // It was played: the fire fed, the waves met at the fire and fought with the bow and the skills.
    EXPECT_GT(script.feeds, 0);
    EXPECT_FALSE(fire->out);
    EXPECT_GE(waves_started, 1);
    EXPECT_GE(clock->nightmares_defeated, 1);
    EXPECT_GT(nightmare_frames, 0);
    // Blows throw it about, but it never leaves the fire's ward while a Nightmare runs.
    EXPECT_LT(farthest_in_nightmare, FireWard::WARD_BASE);
    EXPECT_GT(script.swings, 0);
    EXPECT_GT(script.casts, 0);
    EXPECT_GT(player->kills, 0);
}
