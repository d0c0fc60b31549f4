/*
 * Takes party members away from a launched host and brings them back, checking that a seat with
 * its character and roster record outlives the connection that held it. A return is a new join
 * under a new id, while the seat number stays the member's first id, so tests read that id before
 * the loss. The rejoin tests bring back a full guest session; the search tests use guests played
 * by hand, which can send a wrong name, key or protocol. The defeat tests check how absent members
 * count when the last present player falls.
 */
#include <gtest/gtest.h>

#include "game/items/items.h"
#include "game/services/groups.h"
#include "game/world/world.h"
#include "tests/game/network/seats_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

using SessionSeatsRejoin = SeatsTest;
using SessionSeatsSearch = SeatsTest;
using SessionSeatsDefeat = SeatsTest;

const String ASH_LOST("Ash lost connection. They can rejoin.");
const String ASH_BACK("Ash rejoined.");

// The record without the flags of an absence.
Dictionary present_form(Dictionary record) {
    // Used on the expected record, so that flags belonging to an absence cannot decide a
    // comparison with a member who is back.
    record.erase(Variant("absent"));
    record.erase(Variant("fell"));
    return record;
}

}  // namespace

TEST_F(SessionSeatsRejoin, AStandingPlayerLostAndBackHasItsSeatAndItsCharacterAsTheHostKeptThem) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    ASSERT_EQ(host.session->host(0), OK);
    join(ash);
    ash.session->set_ready(true);
    // Oak stays connected throughout, so its notices show what the rest of the party is told.
    Stranger& oak = member_by_hand("Oak");
    launch(host);
    const int64_t old_id = ash.session->local_peer();
    const int64_t oak_id = id_of(oak);
    Player* copy = actor(host, old_id);
    ASSERT_NE(copy, nullptr);
    // Marks the host's copy, so that a character built anew for the rejoin would not pass for the
    // one that was kept.
    copy->health = 63;
    copy->inventory->add(Items::WOOD, 5);
    const Dictionary record = member(host, old_id);

    cut(host, old_id);
    ASSERT_TRUE(run_until([&] { return host.session->is_absent(old_id); }));
    frames(3);
    // Hidden where it stood, out of the living, out of the loaded peers; the others hear why.
    const Vector2 stood = copy->get_global_position();
    // Read again and not taken as 63, since a cleric may have mended between the change and the
    // loss.
    const int64_t kept = copy->health;
    EXPECT_TRUE(copy->dead);
    EXPECT_FALSE(copy->is_visible());
    EXPECT_FALSE(copy->is_in_group(Groups::PLAYER));
    EXPECT_FALSE(host.session->ready_peers.has(Variant(old_id)));
    EXPECT_FALSE(member(host, old_id).get("fell").to_bool());
    EXPECT_EQ(notices(oak), std::vector<String>{ASH_LOST});
    ASSERT_TRUE(run_until([&] { return !ash.session->active; }));
    EXPECT_EQ(ash.session->status, Session::LOST_HOST);
    // The defeat test ran and found the host standing.
    EXPECT_FALSE(survival(host)->over);

    // Back under a new id, asking for another calling, which counts for nothing.
    const int64_t counter = copy->net_state().net_teleport_counter;
    // What it rises with; a cleric mends on its feet soon after.
    int64_t risen_with = -1;
    // Connected before the join so the revival is not missed. If it never came, the -1 would fail
    // the comparison with `kept`.
    copy->revived.connect([&] { risen_with = copy->health; });
    ash.session->calling = StringName("ranger");
    ASSERT_EQ(ash.session->join(LOBBY), OK);
    ASSERT_TRUE(run_until([&] { return !ash.tree->is_paused() && ash.session->world; }));
    frames(2);
    const int64_t new_id = ash.session->local_peer();
    EXPECT_NE(new_id, old_id);
    // The returning member goes to the end: the order was host, Ash, Oak and is now host, Oak, Ash
    // under the new id.
    EXPECT_EQ(keys(host), (std::vector<int64_t>{1, oak_id, new_id}));
    EXPECT_EQ(member(host, new_id), present_form(record));
    // The roster key changes with the connection but the seat does not, so the first id still
    // names the member.
    EXPECT_EQ(member(host, new_id).get("seat").to_int(), old_id);
    // Compares pointers: the new id must lead to the very same character, not to an equal one.
    EXPECT_EQ(actor(host, new_id), copy);
    EXPECT_EQ(copy->network_id, new_id);
    EXPECT_FALSE(copy->dead);
    EXPECT_TRUE(copy->is_visible());
    EXPECT_TRUE(copy->is_in_group(Groups::PLAYER));
    EXPECT_EQ(risen_with, kept);
    EXPECT_EQ(copy->inventory->count(Items::WOOD), 5);
    EXPECT_LT(copy->get_global_position().distance_to(stood), 0.5f);
    // Exactly one step up, so the whole return counts as a single teleport.
    EXPECT_EQ(copy->net_state().net_teleport_counter, counter + 1);
    EXPECT_EQ(copy->role, StringName("cleric"));
    EXPECT_TRUE(host.session->ready_peers.has(Variant(new_id)));
    EXPECT_EQ(notices(oak), (std::vector<String>{ASH_LOST, ASH_BACK}));

    // The guest plays its own seat again: its calling, its character keyed by its new id.
    EXPECT_EQ(World::get_flag(ash.tree.get(), World::PLAYER_CLASS), Variant(StringName("cleric")));
    EXPECT_EQ(ash.session->roster, host.session->roster);
    Player* own = ash.session->world->get_node_as<Player>("Entities/Player");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->network_id, new_id);
    EXPECT_EQ(own->seat, old_id);
    // Its pack comes back with the world's first state; where it stands is the host's to correct.
    EXPECT_TRUE(run_until([&] { return own->inventory->count(Items::WOOD) == 5; }));
}

TEST_F(SessionSeatsRejoin, AFallenPlayerComesBackFallenAndItsCrossAnswersItsNewId) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    ASSERT_EQ(host.session->host(0), OK);
    join(ash);
    ash.session->set_ready(true);
    launch(host);
    const int64_t old_id = ash.session->local_peer();
    Player* copy = actor(host, old_id);
    ASSERT_NE(copy, nullptr);
    // The fall comes before the cut. That is what sets `fell` in the absent record, where a member
    // lost on its feet has false.
    copy->devour(copy->get_global_position());
    GraveCross* cross = cross_of(host, old_id);
    ASSERT_NE(cross, nullptr);

    cut(host, old_id);
    ASSERT_TRUE(run_until([&] { return host.session->is_absent(old_id) && !ash.session->active; }));
    EXPECT_TRUE(member(host, old_id).get("fell").to_bool());
    // Nobody lights the cross of an absent player.
    EXPECT_FALSE(cross->can_interact());
    EXPECT_FALSE(survival(host)->over);

    ASSERT_EQ(ash.session->join(LOBBY), OK);
    ASSERT_TRUE(run_until([&] { return !ash.tree->is_paused() && ash.session->world; }));
    const int64_t new_id = ash.session->local_peer();
    // Both flags leave the record on the return, yet the character stays dead: from here the fall
    // is held by the character and its cross.
    EXPECT_FALSE(member(host, new_id).has(Variant("fell")));
    EXPECT_FALSE(member(host, new_id).has(Variant("absent")));
    EXPECT_TRUE(copy->dead);
    EXPECT_FALSE(copy->is_visible());
    // This cross was found under the old id. It has to follow the member to the new one for
    // `fallen()` to answer with the same character.
    EXPECT_EQ(cross->fallen_id, new_id);
    EXPECT_EQ(cross->fallen(), copy);
    EXPECT_TRUE(cross->can_interact());
    // The guest's own cross answers it too.
    EXPECT_TRUE(run_until([&] { return cross_of(ash, new_id) != nullptr; }));

    // A companion's candles raise it as before the loss.
    Player* wren = actor(host, Session::HOST_PEER);
    // Gives exactly the number of candles the cross asks for, so the revival rests on the cross
    // accepting its new owner id.
    wren->inventory->add(Items::CANDLE, GraveCross::CANDLES);
    cross->interact(wren);
    EXPECT_FALSE(copy->dead);
    EXPECT_TRUE(copy->is_visible());
}

TEST_F(SessionSeatsSearch, ASeatIsTakenOnlyUnderItsNameWithItsKeyFromASilentOrAbsentMember) {
    // OWN is the key Ash was given and OTHERS is Oak's, valid but for a different seat. NONE sends
    // an empty Variant, and SHORT is Ash's key without its last byte.
    enum Key { OWN, OTHERS, NONE, SHORT };
    // ABSENT closes Ash's connection first. SILENT and HEARD leave it open and differ in how long
    // ago Ash last sent input. LOADING tries the rejoin before the launch has been completed.
    enum State { ABSENT, SILENT, HEARD, LOADING };
    struct Row {
        const char* what;
        const char* name;
        Key key;
        int64_t protocol;
        State state;
        bool seated;
    };
    const int64_t P = Session::PROTOCOL;
    const Row rows[] = {
        {"an absent seat with its key", "Ash", OWN, P, ABSENT, true},
        {"a silent seat with its key", "Ash", OWN, P, SILENT, true},
        {"the name in other letter case", "ash", OWN, P, ABSENT, false},
        {"another seat's key", "Ash", OTHERS, P, ABSENT, false},
        {"no key", "Ash", NONE, P, ABSENT, false},
        {"a key of 15 bytes", "Ash", SHORT, P, ABSENT, false},
        {"a member heard within 3000 ms", "Ash", OWN, P, HEARD, false},
        {"while the party loads", "Ash", OWN, P, LOADING, false},
        {"another protocol", "Ash", OWN, P - 1, ABSENT, false},
        {"the host's name", "Wren", OWN, P, ABSENT, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        strangers.clear();
        peers.clear();
        Peer& host = add_peer("Wren", StringName("ranger"));
        ASSERT_EQ(host.session->host(0), OK);
        Stranger& ash = member_by_hand("Ash");
        Stranger& oak = member_by_hand("Oak");
        const int64_t ash_id = id_of(ash);
        launch(host, row.state != LOADING);
        const Array frame{int64_t(1), Vector2(), Vector2(), Vector2(), int64_t(0), int64_t(0)};
        if (row.state == ABSENT) {
            ash.transport->close();
            ASSERT_TRUE(run_until([&] { return host.session->is_absent(ash_id); }));
        } else if (row.state != LOADING) {
            // One input frame fixes the moment Ash was last heard, so the wait below is measured
            // from a known point.
            EXPECT_EQ(ash.api.rpc_id(Session::HOST_PEER, StringName("input_frame"), frame), OK);
            frames(2);
            // The limit in play is 3000 ms: 3500 is past it, while 2000 leaves about a second for
            // the rejoin itself to arrive in time.
            wait_ms(row.state == SILENT ? 3500 : 2000);
        }
        PackedByteArray key = row.key == OWN      ? key_of(ash)
                              : row.key == OTHERS ? key_of(oak)
                                                  : PackedByteArray();
        if (row.key == SHORT) {
            key = key_of(ash);
            key.resize(SeatKey::SIZE - 1);
        }
        // Without a full key in Ash's hands, the refusals below could come from a missing key and
        // not from the row's own condition.
        ASSERT_EQ(key_of(ash).size(), SeatKey::SIZE);
        const Dictionary before = host.session->roster;
        Stranger& back = rejoin(row.name, row.key == NONE ? Variant() : Variant(key), row.protocol);
        const int64_t back_id = id_of(back);
        if (!row.seated) {
            EXPECT_TRUE(refused(back));
            // A refused attempt must leave no trace: no new entry, and no change to the seat it
            // asked for.
            EXPECT_EQ(host.session->roster, before);
            continue;
        }
        EXPECT_FALSE(refused(back));
        // Last in the roster under the new id, keeping its seat, until its world loads.
        EXPECT_EQ(keys(host), (std::vector<int64_t>{1, id_of(oak), back_id}));
        // The entry is filed under `back_id`, while its seat is still `ash_id`.
        EXPECT_EQ(member(host, back_id).get("seat").to_int(), ash_id);
        EXPECT_EQ(member(host, back_id).get("role").to_string_name(), StringName("berserker"));
        // Being seated does not end the absence; that waits for the `_loaded` sent below.
        EXPECT_TRUE(host.session->is_absent(back_id));
        EXPECT_EQ(actor(host, back_id)->network_id, back_id);
        // The old connection is gone, and its going finds nobody.
        ASSERT_TRUE(run_until([&] { return !ash.connected(); }));
        // Lets the host handle the old connection's end before the roster is read again; that end
        // must not remove or mark the reseated member.
        frames(3);
        EXPECT_EQ(keys(host), (std::vector<int64_t>{1, id_of(oak), back_id}));
        EXPECT_EQ(back.api.rpc_id(Session::HOST_PEER, StringName("_loaded")), OK);
        ASSERT_TRUE(run_until([&] { return !back.heard_of("_launch").empty(); }));
        EXPECT_FALSE(host.session->is_absent(back_id));
        EXPECT_FALSE(actor(host, back_id)->dead);
    }
}

TEST_F(SessionSeatsSearch, TwoAbsentMembersOfOneNameAreEachRetakenByTheirOwnKey) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    ASSERT_EQ(host.session->host(0), OK);
    Stranger& first = member_by_hand("Ash");
    Stranger& second = member_by_hand("Ash");
    const int64_t first_id = id_of(first), second_id = id_of(second);
    launch(host);
    // Both members have the same name, so the key is all that tells their seats apart.
    EXPECT_NE(key_of(first), key_of(second));
    first.transport->close();
    second.transport->close();
    ASSERT_TRUE(
        run_until([&] { return host.session->is_absent(first_id) && host.session->is_absent(second_id); }));

    // The second's key passes over the first seat of that name.
    Stranger& second_back = rejoin("Ash", Variant(key_of(second)));
    EXPECT_EQ(member(host, id_of(second_back)).get("seat").to_int(), second_id);
    Stranger& first_back = rejoin("Ash", Variant(key_of(first)));
    EXPECT_EQ(member(host, id_of(first_back)).get("seat").to_int(), first_id);
    // The order is that of the returns, not of the seats: the second member came back first.
    EXPECT_EQ(keys(host), (std::vector<int64_t>{1, id_of(second_back), id_of(first_back)}));
    // The key stays with its seat through a reseat: the second can take its seat back once more.
    const int64_t second_back_id = id_of(second_back);
    // Ends the absence before the next loss. Otherwise the wait after the close would pass at
    // once, on the absence that was already there.
    EXPECT_EQ(second_back.api.rpc_id(Session::HOST_PEER, StringName("_loaded")), OK);
    ASSERT_TRUE(run_until([&] { return !host.session->is_absent(second_back_id); }));
    second_back.transport->close();
    ASSERT_TRUE(run_until([&] { return host.session->is_absent(second_back_id); }));
    // This is the key first given to `second`, not one handed out on its return.
    Stranger& again = rejoin("Ash", Variant(key_of(second)));
    EXPECT_FALSE(refused(again));
    EXPECT_EQ(member(host, id_of(again)).get("seat").to_int(), second_id);
}

TEST_F(SessionSeatsSearch, ARejoinerWhoseWorldNeverLoadsIsDroppedAndItsSeatWaitsOn) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    ASSERT_EQ(host.session->host(0), OK);
    Stranger& ash = member_by_hand("Ash");
    launch(host);
    const PackedByteArray key = key_of(ash);
    const int64_t ash_id = id_of(ash);
    ash.transport->close();
    ASSERT_TRUE(run_until([&] { return host.session->is_absent(ash_id); }));

    Stranger& stalled = rejoin("Ash", Variant(key));
    ASSERT_FALSE(refused(stalled));
    const int64_t stalled_id = id_of(stalled);
    // `_loaded` is never sent. The first check falls 1000 ms before the loading limit, and the
    // next 2000 ms carry the test 1000 ms past it.
    wait_ms(Session::LOADING_MS - 1000);
    EXPECT_TRUE(stalled.connected());
    wait_ms(2000);
    ASSERT_TRUE(run_until([&] { return !stalled.connected(); }));
    frames(3);
    // The seat was already filed under the stalled connection's id, so it goes back to waiting
    // under that id and not under Ash's first one.
    EXPECT_TRUE(host.session->is_absent(stalled_id));
    EXPECT_FALSE(survival(host)->over);

    Stranger& back = rejoin("Ash", Variant(key));
    ASSERT_FALSE(refused(back));
    EXPECT_EQ(back.api.rpc_id(Session::HOST_PEER, StringName("_loaded")), OK);
    ASSERT_TRUE(run_until([&] { return !back.heard_of("_launch").empty(); }));
    // Two entries in all: neither Ash's first id nor the stalled one is left behind.
    EXPECT_EQ(keys(host), (std::vector<int64_t>{1, id_of(back)}));
    EXPECT_FALSE(host.session->is_absent(id_of(back)));
}

TEST_F(SessionSeatsDefeat, TheLastStandingFallWithEveryoneElseAbsentLosesTheRun) {
    // The second pass leaves an absent character on its feet, so the defeat test cannot go by
    // standing characters alone.
    for (bool absent_standing : {false, true}) {
        SCOPED_TRACE(absent_standing ? "an absent member's character standing" : "the others absent");
        strangers.clear();
        peers.clear();
        Peer& host = add_peer("Wren", StringName("ranger"));
        ASSERT_EQ(host.session->host(0), OK);
        Stranger& ash = member_by_hand("Ash");
        Stranger& oak = member_by_hand("Oak");
        launch(host);
        SignalRecorder ended;
        ended.watch(survival(host)->ended, "ended");
        const int64_t ash_id = id_of(ash), oak_id = id_of(oak);
        for (Stranger* s : {&ash, &oak}) s->transport->close();
        ASSERT_TRUE(
            run_until([&] { return host.session->is_absent(ash_id) && host.session->is_absent(oak_id); }));
        // Something raised an absent character while nobody was at its controls.
        if (absent_standing) actor(host, ash_id)->present_revive();
        // The host still stands, so two absences do not end the run by themselves.
        EXPECT_FALSE(survival(host)->over);

        Player* wren = actor(host, Session::HOST_PEER);
        wren->devour(wren->get_global_position());
        EXPECT_TRUE(survival(host)->over);
        // `over` is already true when `devour` returns; the signal may come later, so it is waited
        // for.
        ASSERT_TRUE(run_until([&] { return !ended.entries.empty(); }, 200));
        // Comparing the whole list also shows that the signal came once, with false as its first
        // argument.
        EXPECT_EQ(ended.entries,
                  (std::vector<SignalRecorder::Entry>{{"ended", {false, String("The party has fallen.")}}}));
    }
}

TEST_F(SessionSeatsDefeat, AfterTheDawnAFallWakesTheFallenInstead) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    ASSERT_EQ(host.session->host(0), OK);
    Stranger& ash = member_by_hand("Ash");
    launch(host);
    const int64_t ash_id = id_of(ash);
    ash.transport->close();
    ASSERT_TRUE(run_until([&] { return host.session->is_absent(ash_id); }));
    // This call makes the difference: without it, the same fall with everyone else absent ends the
    // run, as in the test before.
    survival(host)->set_aubrel(true);
    Player* wren = actor(host, Session::HOST_PEER);
    wren->devour(wren->get_global_position());
    EXPECT_FALSE(survival(host)->over);
    // Nobody lights a cross here, so the host's character gets up without a companion or candles.
    ASSERT_TRUE(run_until([&] { return !wren->dead; }, 60 * 4));
    // The absent one stays parked until it rejoins.
    EXPECT_TRUE(actor(host, ash_id)->dead);
    EXPECT_FALSE(survival(host)->over);
}
