/*
 * Drives the survival clock by hand and checks its nights, speed, Nightmare schedule, rewards and
 * signals. The SurvivalTest cases share one bound clock with its wave, fire, player and realm
 * service, and advance it either directly in clock hours or through frames of real time with
 * run_real. A recorder keeps the raised signals in order, so counts and sequences can be compared
 * as well as state. Many cases first set nightmare_night, because its drawn value would otherwise
 * decide which crossing brings a Nightmare.
 */
#include "game/world/survival.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/random.h"
#include "game/fx/combat_fx.h"
#include "tests/game/fx/fx_fixture.h"
#include "tests/game/world/survival_fixture.h"

namespace {

using Entry = SignalRecorder::Entry;

// Puts a session that records the effects it is handed in the service's place.
template <class S>
S* stand_in_session(SceneTree& tree) {
    // The old session must go before the new one takes its name under the root. The tree then owns
    // the new session, so callers must not delete the returned pointer.
    tree.get_root()->get_node("Session")->free();
    auto* session = new S();
    session->set_name("Session");
    tree.get_root()->add_child(session);
    return session;
}

// Keeps the order in which the texts were sent, which lets a caller compare the whole list at
// once.
std::vector<Array> floated(const RecordingSession* session) {
    std::vector<Array> texts;
    for (const RecordingSession::Mirrored& m : session->mirrored)
        if (m.kind == StringName("float_text")) texts.push_back(m.args);
    return texts;
}

}  // namespace

TEST(SurvivalClockText, ReadsTheNightOnATwelveHourFace) {
    struct Row {
        double hours;
        const char* text;
    };
    // Hour 0 is 6 PM, and minutes are cut rather than rounded: 5.99 hours is 359.4 minutes, read
    // as 11:59 PM and not midnight. Negative and NaN hours fall back to the start of the night.
    const Row rows[] = {
        {0.0, "6:00 PM"},        {0.5, "6:30 PM"},  {5.5, "11:30 PM"},
        {5.99, "11:59 PM"},      {6.0, "12:00 AM"}, {6.5, "12:30 AM"},
        {7.0, "1:00 AM"},        {11.5, "5:30 AM"}, {11.99, "5:59 AM"},
        {1.0 / 60.0, "6:01 PM"}, {-3.0, "6:00 PM"}, {std::numeric_limits<double>::quiet_NaN(), "6:00 PM"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.hours);
        EXPECT_EQ(Survival::clock_text(r.hours), r.text);
    }
}

TEST(SurvivalRewards, HasteAndExperienceGrowByTheirSteps) {
    struct Haste {
        int64_t defeats;
        double haste;
    };
    // Each defeat after the first adds 0.15, up to 1.2: five defeats give 4 x 0.15 = 0.6, and nine
    // give 8 x 0.15 = 1.2, where it stays. A negative count gives no haste.
    const Haste hastes[] = {{-2, 0.0}, {0, 0.0}, {1, 0.0},  {2, 0.15},
                            {5, 0.6},  {9, 1.2}, {10, 1.2}, {40, 1.2}};
    for (const Haste& h : hastes) {
        SCOPED_TRACE(h.defeats);
        EXPECT_NEAR(Survival::nightmare_haste(h.defeats), h.haste, 1e-12);
    }
    // The reward is 40 plus 4 for each night's number: 40 + 4 x 28 = 152.
    EXPECT_EQ(Survival::night_experience(1), 44);
    EXPECT_EQ(Survival::night_experience(28), 152);
}

TEST_F(SurvivalTest, StartsAtDuskOfTheFirstNight) {
    EXPECT_EQ(clock->night, 1);
    EXPECT_EQ(clock->hours, 0.0);
    EXPECT_EQ(clock->speed, 1.0);
    EXPECT_FALSE(clock->over);
    EXPECT_FALSE(clock->aubrel());
    EXPECT_GE(clock->nightmare_night, 2);
    EXPECT_LE(clock->nightmare_night, 3);
    EXPECT_TRUE(clock->is_in_group("survival"));
    // The current night counts as remaining, so night 1 leaves all 29. The time to dawn is that of
    // this night alone: 12 hours of 14 seconds each.
    EXPECT_EQ(clock->nights_remaining(), 29);
    EXPECT_EQ(clock->seconds_to_dawn(), 168.0);
    // The checkpoint and replication reach the state by name.
    for (const char* field :
         {"night", "hours", "speed", "nightmares_defeated", "difficulty", "over", "aubrel", "nightmare_night",
          "nightmare_tonight", "_modifiers", "_hours_struck", "_warned"}) {
        SCOPED_TRACE(field);
        EXPECT_TRUE(clock->has_property(field));
    }
}

TEST_F(SurvivalTest, ANightLastsOneHundredSixtyEightSecondsAtSpeedOne) {
    // Moves the first Nightmare past the one crossing this test makes, as the drawn night could be
    // 2.
    clock->nightmare_night = 5;
    run_real(167.5, 0.25);
    EXPECT_EQ(clock->night, 1);
    EXPECT_NEAR(clock->hours, 167.5 / 14.0, 1e-9);
    // 167.5 / 14 is 11.964 hours, and 0.964 of an hour is 57.8 minutes, cut to 57.
    EXPECT_EQ(Survival::clock_text(clock->hours), "5:57 AM");
    run_real(1.0, 0.25);
    EXPECT_EQ(clock->night, 2);
    EXPECT_NEAR(clock->hours, 0.5 / 14.0, 1e-9);
    EXPECT_EQ(recorder.count("night_began"), 1u);
    // Hours 1 to 11 strike during the night and the twelfth at the crossing. The 674 clock changes
    // below are 670 frames for the first 167.5 seconds and 4 for the last one.
    EXPECT_EQ(recorder.count("hour_struck"), 12u);
    // One raise per clock step of a frame.
    EXPECT_EQ(recorder.count("clock_changed"), 674u);
}

TEST_F(SurvivalTest, TheClockStopsWhileTheTreeIsPausedAndFollowsTheTimeScale) {
    tree.set_pause(true);
    run_real(10.0);
    EXPECT_EQ(clock->hours, 0.0);
    tree.set_pause(false);
    tree.set_time_scale(0.5);
    // At half scale 14 real seconds are 7 game seconds, half of a 14-second hour.
    run_real(14.0);
    // Frames of whole microseconds: a hair past the half hour.
    EXPECT_NEAR(clock->hours, 0.5, 1e-4);
}

TEST_F(SurvivalTest, IgnoresAdvancesThatAreNotPositiveAndFinite) {
    // Infinity is positive and NaN fails every ordered comparison, so a test of the sign alone
    // would not cover this list.
    for (double amount :
         {0.0, -1.0, -24.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(amount);
        clock->advance(amount);
    }
    EXPECT_EQ(clock->night, 1);
    EXPECT_EQ(clock->hours, 0.0);
    EXPECT_TRUE(recorder.entries.empty());
}

TEST_F(SurvivalTest, SpeedIsOnePlusItsModifiersWithAFloor) {
    clock->set_modifier("totem_curse", 0.25);
    clock->set_modifier("aubrel", 0.25);
    // Nine defeats bring the full haste of 1.2, which adds to the two named modifiers: 1 + 0.25 +
    // 0.25 + 1.2 = 2.7.
    for (int i = 0; i < 9; ++i) wave->completed.emit();
    EXPECT_EQ(clock->nightmares_defeated, 9);
    EXPECT_NEAR(clock->speed, 2.7, 1e-12);
    EXPECT_NEAR(clock->seconds_to_dawn(), 168.0 / 2.7, 1e-9);
    // Two modifiers and nine defeats. The first defeat is counted too, so the signal is raised
    // even when the speed stays the same.
    EXPECT_EQ(recorder.count("speed_changed"), 11u);

    // A modifier of nothing, or within a hair of it, takes the source off.
    clock->set_modifier("totem_curse", 0.0);
    clock->set_modifier("aubrel", 0.000001);
    // Defeats keep their haste under this source name. Removing it here is what empties the map
    // after the nine defeats above.
    clock->set_modifier("nightmares", -0.000009);
    EXPECT_TRUE(clock->_modifiers.empty());
    EXPECT_EQ(clock->speed, 1.0);

    clock->set_modifier("totem_curse", -1.5);
    clock->set_modifier("aubrel", 0.4);
    // The sum is 1 - 1.5 + 0.4 = -0.1, raised to the floor of 0.05. The floor applies to the speed
    // and not to the stored modifiers, so 0.6 in place of 0.4 then gives the plain sum of 0.1.
    EXPECT_EQ(clock->speed, 0.05);
    EXPECT_EQ(recorder.entries.back(), (Entry{"speed_changed", {0.05}}));
    clock->set_modifier("aubrel", 0.6);
    EXPECT_NEAR(clock->speed, 0.1, 1e-12);
}

TEST_F(SurvivalTest, DefeatedNightmaresHastenTheClockAfterTheFirst) {
    std::vector<double> speeds;
    for (int i = 0; i < 11; ++i) {
        wave->completed.emit();
        speeds.push_back(clock->speed);
    }
    // The ninth defeat reaches the ceiling, and the last two entries show that further defeats add
    // nothing.
    const double want[] = {1.0, 1.15, 1.3, 1.45, 1.6, 1.75, 1.9, 2.05, 2.2, 2.2, 2.2};
    for (size_t i = 0; i < speeds.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(speeds[i], want[i], 1e-9);
    }
}

TEST_F(SurvivalTest, TheNightmareLevelFollowsTheHoursAndTheDifficulty) {
    struct Row {
        int64_t night;
        double hours;
        int64_t difficulty;
        int64_t level;
    };
    // The level is the whole number of six-hour spans since the first dusk, at least 1, plus 3 for
    // each step of difficulty. Night 3 at 0.5 hours is 24.5 hours in, so 4 spans + 3 = 7; night 29
    // at 11 hours is 347 hours in, so 57.
    const Row rows[] = {{1, 0.0, 0, 1}, {1, 11.9, 0, 1},   {2, 0.0, 0, 2},   {2, 6.0, 0, 3},
                        {3, 0.5, 1, 7}, {29, 11.0, 0, 57}, {29, 11.0, 2, 63}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.night);
        clock->night = r.night;
        clock->hours = r.hours;
        clock->difficulty = r.difficulty;
        EXPECT_EQ(clock->nightmare_level(), r.level);
    }
    // Every clock step hands the level to the wave.
    clock->night = 4;
    clock->hours = 0.0;
    clock->difficulty = 1;
    clock->nightmare_night = 9;
    clock->advance(0.25);
    // 36.25 hours make 6 spans, and difficulty 1 adds 3.
    EXPECT_EQ(wave->level, 9);
}

TEST_F(SurvivalTest, RunsWithoutAWave) {
    // Binding again replaces the earlier wave. The fixture's wave stays alive, so the checks below
    // can show that the clock neither sets its level nor hears its signal.
    clock->bind(nullptr, fire, player);
    clock->nightmare_night = 2;
    clock->advance(12.5);
    EXPECT_EQ(clock->night, 2);
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);
    EXPECT_EQ(wave->level, 1);
    // The unbound wave's defeats are no longer counted.
    wave->completed.emit();
    EXPECT_EQ(clock->nightmares_defeated, 0);
}

TEST(SurvivalSchedule, NightmaresComeEveryTwoToFourNightsAndOnTheLastThree) {
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        // Seeding comes before the clock is made, since its first Nightmare night is already drawn
        // when it has entered the tree.
        Random::seed_shared(seed);
        SceneTree tree;
        Services::install(tree);
        auto* clock = new Survival();
        tree.get_root()->add_child(clock);
        ASSERT_GE(clock->nightmare_night, 2);
        ASSERT_LE(clock->nightmare_night, 3);
        int64_t first = clock->nightmare_night;
        std::vector<int64_t> nightmares;
        while (clock->night < Survival::NIGHTS) {
            // Read before the step, because a Nightmare night draws the next due night as it
            // begins.
            int64_t due = clock->nightmare_night;
            clock->advance(Survival::NIGHT_HOURS);
            ASSERT_EQ(clock->nightmare_tonight, clock->night >= due || clock->night >= 27) << clock->night;
            if (clock->nightmare_tonight) {
                nightmares.push_back(clock->night);
                // Even on the forced last nights the next due night is drawn 2 to 4 ahead, so it
                // can lie past the end of the run.
                EXPECT_GE(clock->nightmare_night - clock->night, 2);
                EXPECT_LE(clock->nightmare_night - clock->night, 4);
            }
        }
        // The forced nights 27, 28 and 29, and at least the first one, due on night 2 or 3.
        ASSERT_GE(nightmares.size(), 4u);
        EXPECT_EQ(nightmares.front(), first);
        for (size_t i = 1; i < nightmares.size(); ++i) {
            if (nightmares[i] > 27) break;
            // Night 27 is forced, so it may directly follow a drawn Nightmare on night 26. Other
            // gaps up to here must be 2 to 4 nights, and the forced nights after it are checked
            // below.
            if (nightmares[i] == 27 && nightmares[i] - nightmares[i - 1] < 2) continue;
            EXPECT_GE(nightmares[i] - nightmares[i - 1], 2) << nightmares[i];
            EXPECT_LE(nightmares[i] - nightmares[i - 1], 4) << nightmares[i];
        }
        EXPECT_EQ(nightmares[nightmares.size() - 3], 27);
        EXPECT_EQ(nightmares[nightmares.size() - 2], 28);
        EXPECT_EQ(nightmares.back(), 29);
    }
}

TEST_F(SurvivalTest, TheFirstNightmareSwitchesTheRealmAndLaterOnesReinforce) {
    clock->nightmare_night = 2;
    clock->advance(11.0);
    EXPECT_EQ(recorder.count("nightmare_rising"), 0u);
    recorder.clear();
    // The step goes from 11.0 past 11.5 straight into night 2, so the warning's half hour is
    // jumped over and no nightmare_near appears in the list.
    clock->advance(1.5);
    ASSERT_TRUE(clock->nightmare_tonight);
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);
    // Rising is told before the realm changes, and the clock face comes last.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"night_began", "hour_struck", "nightmare_rising",
                                                          "realm_changed", "clock_changed"}));

    // Still in the Nightmare when the next one is due: no second realm change.
    recorder.clear();
    // The due night still lies ahead of the skip's target, so the skip keeps it, and twelve hours
    // later it begins.
    clock->skip_to(clock->nightmare_night - 1);
    clock->advance(12.0);
    EXPECT_TRUE(clock->nightmare_tonight);
    EXPECT_EQ(recorder.count("nightmare_rising"), 1u);
    EXPECT_EQ(recorder.count("realm_changed"), 0u);
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);
}

TEST_F(SurvivalTest, WarnsOnceHalfAnHourBeforeANightmareNight) {
    clock->nightmare_night = 3;
    clock->advance(12.0);  // night 2, followed by a Nightmare night
    ASSERT_EQ(clock->night, 2);
    clock->advance(11.4);
    EXPECT_EQ(recorder.count("nightmare_near"), 0u);
    clock->advance(0.1);  // 05:30
    EXPECT_EQ(recorder.count("nightmare_near"), 1u);
    EXPECT_TRUE(clock->_warned);
    clock->advance(0.3);
    EXPECT_EQ(recorder.count("nightmare_near"), 1u);

    // A night followed by a quiet one gives no warning, and the new night clears the flag.
    clock->advance(0.5);
    ASSERT_EQ(clock->night, 3);
    EXPECT_FALSE(clock->_warned);
    // The next draw is at least two nights on, so night 4 is quiet and night 3 has nothing to warn
    // of.
    ASSERT_GT(clock->nightmare_night, 4);
    // Brings night 3 from 0.3 to 11.7 hours, past the half hour at which a warning would come.
    clock->advance(11.4);
    ASSERT_EQ(clock->night, 3);
    EXPECT_EQ(recorder.count("nightmare_near"), 1u);

    // Night 29 is followed by the dawn, not by a Nightmare.
    clock->skip_to(29);
    clock->advance(11.9);
    EXPECT_EQ(recorder.count("nightmare_near"), 1u);
}

TEST_F(SurvivalTest, OneLongStepCrossingNightsRewardsEachButStrikesAndSummonsOnce) {
    clock->nightmare_night = 2;
    Player* second = new Player();
    world->get_node("Entities")->add_child(second);
    Player* fallen = new Player();
    world->get_node("Entities")->add_child(fallen);
    fallen->dead = true;
    Player* away = new Player();  // in the group, but not in the world

    // 37.25 hours from the first dusk are three whole nights and 1.25 hours. The Nightmare due on
    // night 2 draws its successor from 4 to 6, so a second one may fall due within this same step,
    // yet rising is told once.
    clock->advance(3 * 12.0 + 1.25);
    EXPECT_EQ(clock->night, 4);
    EXPECT_NEAR(clock->hours, 1.25, 1e-9);
    EXPECT_EQ(recorder.count("night_began"), 3u);
    std::vector<Entry> began;
    for (const Entry& e : recorder.entries)
        if (e.name == "night_began") began.push_back(e);
    EXPECT_EQ(began, (std::vector<Entry>{{"night_began", {2}}, {"night_began", {3}}, {"night_began", {4}}}));
    EXPECT_EQ(recorder.count("nightmare_rising"), 1u);
    EXPECT_EQ(recorder.count("clock_changed"), 1u);
    std::vector<Entry> struck;
    for (const Entry& e : recorder.entries)
        if (e.name == "hour_struck") struck.push_back(e);
    // Hours are counted from the start of the run: 3 x 12 + 1 = 37. The 36 passed on the way do
    // not strike.
    EXPECT_EQ(struck, (std::vector<Entry>{{"hour_struck", {37}}}));
    EXPECT_EQ(clock->_hours_struck, 37);

    // Nights 1, 2 and 3 survived: 44 + 48 + 52, for every living player in the world.
    EXPECT_EQ(player->experience, 144);
    EXPECT_EQ(second->experience, 144);
    EXPECT_EQ(fallen->experience, 0);
    EXPECT_EQ(away->experience, 0);
    // It was never given a parent, so no tree frees it.
    delete away;
}

TEST_F(SurvivalTest, ASurvivedNightFloatsItsRewardOverEachLivingPlayer) {
    auto* session = stand_in_session<RecordingSession>(tree);
    clock->nightmare_night = 2;
    Node* entities = world->get_node("Entities");
    Player* second = new Player();
    second->set_position(Vector2(-300, 250));
    entities->add_child(second);
    Player* fallen = new Player();
    fallen->set_position(Vector2(500, -400));
    entities->add_child(fallen);
    fallen->dead = true;

    clock->advance(12.0 + 0.25);
    ASSERT_EQ(clock->night, 2);
    // Builds the arguments expected for one player, with the text starting 60 units above where
    // that player stands after the step.
    const auto words = [](const Player* who) {
        return Array{who->get_global_position() + Vector2(0, -60), String("+44 XP  /  NIGHT SURVIVED"),
                     CombatFx::EXPERIENCE, 13, 22.0};
    };
    // Comparing the whole list also shows that the fallen player gets no text.
    EXPECT_EQ(floated(session), (std::vector<Array>{words(player), words(second)}));
    for (const RecordingSession::Mirrored& m : session->mirrored) {
        if (m.kind == StringName("float_text")) {
            EXPECT_EQ(m.host, entities);
        }
    }
    EXPECT_EQ(player->experience, 44);
    EXPECT_EQ(fallen->experience, 0);
}

TEST_F(SurvivalTest, AGuestsClockNeitherRewardsNorFloatsTheNight) {
    auto* session = stand_in_session<ClientSession>(tree);
    // The same step as in the test above, so only the kind of session makes the difference.
    clock->nightmare_night = 2;
    clock->advance(12.0 + 0.25);
    EXPECT_TRUE(floated(session).empty());
    EXPECT_EQ(player->experience, 0);
}

TEST_F(SurvivalTest, SkippingToANightNeitherSummonsNorRewardsNorStrikes) {
    clock->nightmare_night = 3;
    clock->skip_to(27);
    EXPECT_EQ(clock->night, 27);
    EXPECT_EQ(clock->hours, 0.0);
    // The 26 skipped nights count as struck; otherwise the next step would find hundreds of hours
    // behind.
    EXPECT_EQ(clock->_hours_struck, 26 * 12);
    // The due night 3 has been passed, so a new one is drawn 2 to 4 nights after night 27.
    EXPECT_GE(clock->nightmare_night, 29);
    EXPECT_LE(clock->nightmare_night, 31);
    // 26 x 12 = 312 hours make 52 six-hour spans.
    EXPECT_EQ(wave->level, 52);
    EXPECT_EQ(recorder.entries, (std::vector<Entry>{{"night_began", {27}}, {"clock_changed", {27, 0.0}}}));
    EXPECT_EQ(player->experience, 0);
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);

    // The next step strikes only the hour it reaches.
    recorder.clear();
    clock->advance(1.0);
    EXPECT_EQ(recorder.entries.front(), (Entry{"hour_struck", {26 * 12 + 1}}));

    // Targets outside the run are held to its first and last nights.
    clock->skip_to(0);
    EXPECT_EQ(clock->night, 1);
    clock->skip_to(400);
    EXPECT_EQ(clock->night, 29);
}

TEST_F(SurvivalTest, TheCheatSummonBringsANightmareUntilTheRunEnds) {
    clock->night = 3;
    EXPECT_TRUE(clock->summon_nightmare());
    // The summon sets the wave's level itself, with no clock step: 24 hours make 4 spans.
    EXPECT_EQ(wave->level, 4);
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);
    EXPECT_EQ(recorder.count("nightmare_rising"), 1u);
    clock->_lose("The player has fallen.");
    // After a loss the summon reports false and raises no signal.
    EXPECT_FALSE(clock->summon_nightmare());
    EXPECT_EQ(recorder.count("nightmare_rising"), 1u);
}
