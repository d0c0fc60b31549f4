/*
 * Checks how a survival run ends, by a loss or by the dawn, and what the clock still does
 * afterwards. A fall reaches the clock through the player's died signal; the clock settles the
 * outcome at once and sends ended, with a won flag and a text, after a wait. The tests move time
 * in frames and check just before and just after such a wait. The two outcomes exclude each other:
 * a lost clock has over set and refuses the dawn, while a clock in daylight refuses a loss.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/network/session.h"
#include "game/world/survival.h"
#include "tests/game/world/survival_fixture.h"

namespace {

using Entry = SignalRecorder::Entry;

// Picks out one signal in the order received, so that others recorded in the same span do not
// upset an exact comparison.
std::vector<Entry> only(const SignalRecorder& recorder, const std::string& name) {
    std::vector<Entry> found;
    for (const Entry& e : recorder.entries)
        if (e.name == name) found.push_back(e);
    return found;
}

}  // namespace

TEST(SurvivalLoss, TheSoloFallEndsTheRunWithItsCause) {
    struct Row {
        const char* cause;
        bool fire_out;
        const char* reason;
    };
    // The state of the fire changes the text for "entity" only. The potion has one text either
    // way, and "bite" and an empty cause share the general one.
    const Row rows[] = {
        {"entity", true, "The fire went out, and nothing kept the Entity from you."},
        {"entity", false, "The Entity caught you far from the fire."},
        {"potion", true, "The speed potion claimed your last strength."},
        {"potion", false, "The speed potion claimed your last strength."},
        {"bite", false, "The player has fallen."},
        {"bite", true, "The player has fallen."},
        {"", false, "The player has fallen."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.cause) + (r.fire_out ? " out" : " burning"));
        // Each row gets its own tree and clock, because a clock that has lost stays lost.
        SceneTree run;
        Services::install(run);
        auto* fire = new Campfire();
        run.get_root()->add_child(fire);
        fire->out = r.fire_out;
        auto* player = new Player();
        run.get_root()->add_child(player);
        auto* clock = new Survival();
        run.get_root()->add_child(clock);
        // Bound without a wave: a loss needs only the fire and the player.
        clock->bind(nullptr, fire, player);
        SignalRecorder heard;
        heard.watch(clock->ended, "ended");

        fall(player, r.cause);
        EXPECT_TRUE(clock->over);
        // The loss is settled at once but told later: ended must come between 1.55 and 1.65
        // seconds after the fall.
        run.advance(1.55);
        EXPECT_TRUE(heard.entries.empty());
        run.advance(0.1);
        EXPECT_EQ(heard.entries, (std::vector<Entry>{{"ended", {false, String(r.reason)}}}));
    }
}

TEST_F(SurvivalTest, ALostRunEndsInRealSecondsWhilePausedAndSlowed) {
    // At this scale 1.65 real seconds would be only 0.495 scaled ones, and the pause would stop
    // even those. The wait passes the checks below only if it counts real time.
    tree.set_time_scale(0.3);
    tree.set_pause(true);
    fall(player, "entity");
    ASSERT_TRUE(clock->over);
    run_real(1.55);
    EXPECT_EQ(recorder.count("ended"), 0u);
    run_real(0.1);
    EXPECT_EQ(only(recorder, "ended"),
              (std::vector<Entry>{{"ended", {false, String("The Entity caught you far from the fire.")}}}));

    // The lost clock stands still, and a second loss is not heard.
    tree.set_pause(false);
    double hours = clock->hours;
    run_real(5.0);
    // Time is offered both through frames and by a direct call, and neither may move the hours of
    // a lost run.
    clock->advance(3.0);
    EXPECT_EQ(clock->hours, hours);
    clock->_lose("The party has fallen.");
    run_real(2.0);
    EXPECT_EQ(recorder.count("ended"), 1u);
    EXPECT_FALSE(clock->aubrel());
    // A lost run cannot be turned into a win afterwards.
    clock->break_aubrel();
    EXPECT_FALSE(clock->aubrel());
}

TEST_F(SurvivalTest, InACoopRunTheFallIsLeftToThePartyCheck) {
    Services::session(&tree)->playing = true;
    fall(player, "bite");
    // Longer than the 1.65 seconds within which a solo loss would have been told, so the silence
    // means that no loss was started.
    run_real(2.0);
    EXPECT_FALSE(clock->over);
    EXPECT_EQ(recorder.count("ended"), 0u);
}

TEST_F(SurvivalTest, TheEndOfTheLastNightBreaksTheDawn) {
    clock->skip_to(29);
    realms->set_realm(DimensionManager::NIGHTMARE);
    realms->nightmare_locked = true;
    tree.set_time_scale(0.3);
    // Set by hand instead of through fall(), so died is not emitted and the clock starts no loss
    // before the dawn.
    player->dead = true;
    player->killed_by = StringName("bite");
    // Forgets the signals of the preparation; the comparison below covers the whole recording and
    // its order.
    recorder.clear();

    // A single step that carries the clock past the end of night 29. The night number stays at 29
    // instead of moving on, and the hours return to 0.
    clock->advance(12.25);
    EXPECT_TRUE(clock->aubrel());
    EXPECT_FALSE(clock->over);
    EXPECT_EQ(clock->night, 29);
    EXPECT_EQ(clock->hours, 0.0);
    // The false with aubrel_broke marks a dawn that has just come; a restored one sends true.
    EXPECT_EQ(recorder.entries,
              (std::vector<Entry>{
                  {"aubrel_broke", {false}}, {"clock_changed", {29, 0.0}}, {"realm_changed", {0}}}));
    EXPECT_FALSE(realms->nightmare_locked);
    // The fallen rise at once, at the fire.
    EXPECT_FALSE(player->dead);
    EXPECT_TRUE(player->is_in_group("player"));
    EXPECT_NEAR(distance_to_fire(player), 90.0f, 0.01f);
    EXPECT_EQ(player->experience, 0);

    tree.set_pause(true);
    // The win has a longer wait than the loss, between 5.45 and 5.55 seconds, and it too runs in
    // real time through the pause and the slow scale.
    run_real(5.45);
    EXPECT_EQ(recorder.count("ended"), 0u);
    run_real(0.1);
    EXPECT_EQ(only(recorder, "ended"),
              (std::vector<Entry>{{"ended",
                                   {true, String("Aubrel breaks over Zevive Dovo, and the Nightmare draws "
                                                 "back into the dark between the trees.")}}}));

    // Daylight: no second win, no loss, no clock, no skips.
    recorder.clear();
    clock->break_aubrel();
    clock->advance(5.0);
    clock->skip_to(3);
    clock->_lose("The party has fallen.");
    EXPECT_FALSE(clock->summon_nightmare());
    // With the 5.55 seconds already run this makes 12.55, short of the fourteen at which daylight
    // strikes an hour, so the recording can be expected to stay empty.
    run_real(7.0);
    EXPECT_TRUE(recorder.entries.empty());
    EXPECT_EQ(clock->night, 29);
    EXPECT_FALSE(clock->over);
}

TEST_F(SurvivalTest, TheCheatWinNeedsARunningNight) {
    // Any night still running will do: the number is kept and only the hours are reset.
    clock->night = 4;
    clock->hours = 3.0;
    clock->break_aubrel();
    EXPECT_TRUE(clock->aubrel());
    EXPECT_EQ(clock->night, 4);
    EXPECT_EQ(clock->hours, 0.0);
    run_real(5.6);
    EXPECT_EQ(recorder.count("ended"), 1u);
}

TEST_F(SurvivalTest, DaylightStrikesAnHourEveryFourteenSecondsAtMostOncePerFrame) {
    clock->skip_to(29);
    clock->break_aubrel();
    // The count is compared with this starting value, since skipping ahead may already have left
    // it above zero.
    int64_t struck = clock->_hours_struck;
    recorder.clear();
    // Frames of 0.1 s give 139 steps up to 13.9 s; the two steps after them reach 14.1 s and cross
    // the mark once.
    run_real(13.9, 0.1);
    EXPECT_EQ(recorder.count("hour_struck"), 0u);
    run_real(0.2, 0.1);
    EXPECT_EQ(only(recorder, "hour_struck"), (std::vector<Entry>{{"hour_struck", {struck + 1}}}));
    // A frame of a minute strikes once; the rest waits for the frames that follow.
    recorder.clear();
    // The strike at 14 s left 0.1 s over, so 60.1 s are now waiting, enough for four strikes. This
    // frame gives one and the two tiny frames one each, which makes three here and struck + 4 in
    // all.
    tree.advance(60.0);
    EXPECT_EQ(recorder.count("hour_struck"), 1u);
    tree.advance(0.01);
    tree.advance(0.01);
    EXPECT_EQ(recorder.count("hour_struck"), 3u);
    EXPECT_EQ(clock->_hours_struck, struck + 4);
    EXPECT_EQ(recorder.count("clock_changed"), 0u);
}

TEST_F(SurvivalTest, AFallAfterTheDawnIsFollowedByRisingNotByTheEnd) {
    clock->break_aubrel();
    recorder.clear();
    tree.set_time_scale(0.3);
    tree.set_pause(true);
    fall(player, "entity");
    EXPECT_FALSE(clock->over);
    // Someone who falls in daylight rises between 2.45 and 2.55 real seconds later, again in spite
    // of pause and scale.
    run_real(2.45);
    EXPECT_TRUE(player->dead);
    run_real(0.1);
    EXPECT_FALSE(player->dead);
    EXPECT_EQ(player->killed_by, StringName());
    EXPECT_NEAR(distance_to_fire(player), 90.0f, 0.01f);
    // Goes well past both the wait for the win and the wait a loss would need, so a second ended
    // would show up.
    run_real(6.0);
    EXPECT_EQ(recorder.count("ended"), 1u);  // the dawn's own, won
    EXPECT_EQ(only(recorder, "ended").front().args[0], Variant(true));
}

TEST_F(SurvivalTest, WakingLeavesTheLivingAndTheGoneAlone) {
    Vector2 standing = player->get_global_position();
    // A wake without delay while nobody is down: a living player must not be moved to the fire.
    clock->wake_fallen(0.0);
    EXPECT_EQ(player->get_global_position(), standing);

    // A player freed before the wake is skipped, and the companion who fell beside it still rises.
    Session* session = Services::session(&tree);
    session->active = true;
    session->playing = true;
    player->network_id = Session::HOST_PEER;
    auto* companion = new Player();
    companion->network_id = 2;
    companion->set_position(Vector2(600, 600));
    world->get_node("Entities")->add_child(companion);
    session->actors = {{1, ObjectRef<Player>(player)}, {2, ObjectRef<Player>(companion)}};
    fall(player, "bite");
    fall(companion, "bite");
    // The wake is due in one second, which leaves time to free the player while it is pending.
    clock->wake_fallen(1.0);
    player->free();
    // The fixture's pointer would dangle after free().
    player = nullptr;
    run_real(1.5);
    EXPECT_FALSE(companion->dead);
    EXPECT_NEAR(distance_to_fire(companion), 90.0f, 0.01f);
}

TEST_F(SurvivalTest, ARestoredDaylightComesBackQuietly) {
    clock->night = 29;
    clock->resume_aubrel();
    EXPECT_TRUE(clock->aubrel());
    EXPECT_EQ(recorder.entries, (std::vector<Entry>{{"aubrel_broke", {true}}, {"clock_changed", {29, 0.0}}}));
    clock->resume_aubrel();
    EXPECT_EQ(recorder.count("aubrel_broke"), 1u);
    // Longer than the 5.55 seconds of a fresh win, so a restored daylight is shown not to tell the
    // end a second time.
    run_real(8.0);
    EXPECT_EQ(recorder.count("ended"), 0u);
    EXPECT_EQ(player->experience, 0);
}

TEST_F(SurvivalTest, TheClockFreedBeforeItsWaitEndsSaysNothing) {
    bool heard = false;
    // Writes to a local by reference, which is sound because the variable outlives the frames run
    // below.
    clock->ended.connect([&](bool, String) { heard = true; });
    clock->_lose("The player has fallen.");
    // Frees the clock inside the wait that _lose has started. The 2.0 seconds below run past the
    // moment at which ended was due.
    clock->free();
    clock = nullptr;
    run_real(2.0);
    EXPECT_FALSE(heard);
}

TEST_F(SurvivalTest, WakingTheFallenLeavesAParkedGuestDown) {
    Session* session = Services::session(&tree);
    session->active = true;
    session->playing = true;
    player->network_id = Session::HOST_PEER;
    Node* entities = world->get_node("Entities");
    std::vector<Player*> guests;
    for (int64_t peer : {2, 3}) {
        auto* guest = new Player();
        guest->network_id = peer;
        guest->set_position(Vector2(600, 600));
        entities->add_child(guest);
        guests.push_back(guest);
    }
    // Peer 2 is marked absent in the roster, while 1 and 3 have plain entries; this is what sets
    // the parked guest apart from the other fallen.
    Dictionary away;
    away.set(Variant("absent"), Variant(true));
    session->roster.set(Variant(int64_t(1)), Variant(Dictionary()));
    session->roster.set(Variant(int64_t(2)), Variant(away));
    session->roster.set(Variant(int64_t(3)), Variant(Dictionary()));
    session->actors = {
        {1, ObjectRef<Player>(player)}, {2, ObjectRef<Player>(guests[0])}, {3, ObjectRef<Player>(guests[1])}};
    fall(player, "bite");
    // Parked instead of felled: no cause is given and the test emits no died for this guest, yet
    // it must still count as dead after the wake.
    guests[0]->park();
    fall(guests[1], "bite");

    // With a delay of zero the fallen rise within the call, so no frame is run before the checks.
    clock->wake_fallen(0.0);
    EXPECT_FALSE(player->dead);
    EXPECT_FALSE(guests[1]->dead);
    EXPECT_NEAR(distance_to_fire(guests[1]), 90.0f, 0.01f);
    // Nobody is at the parked guest's controls: it stays down where it was, out of the hunt.
    EXPECT_TRUE(guests[0]->dead);
    EXPECT_EQ(guests[0]->get_global_position(), Vector2(600, 600));
    EXPECT_FALSE(guests[0]->is_in_group("player"));
}
