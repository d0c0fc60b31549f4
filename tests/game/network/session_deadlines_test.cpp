/*
 * Checks the session's time limits from both ends of the link. A host drops a peer that connects
 * without registering, a guest gives up on a host that sends no roster, and a host launches
 * without a guest that stays loading. Each of these tests first stops just short of the limit and
 * expects no change, then steps past it and expects the outcome. One more test waits three whole
 * limits to show that a received roster ends the guest's countdown.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "game/network/session.h"
#include "tests/game/network/coop_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

class SessionDeadlinesTest : public CoopTest {};

}  // namespace

// Every deadline runs on the process clock in the session's always-running step, so a paused tree (a
// solo menu, the party's loading) never holds one back.

TEST_F(SessionDeadlinesTest, AGuestThatNeverRegistersIsDroppedAfterTenSeconds) {
    Peer& host = add_peer("Wren", StringName("ranger"), false);
    ASSERT_EQ(host.session->host(0), OK);
    host.tree->set_pause(true);
    Stranger& silent = add_stranger();
    ASSERT_TRUE(run_until([&] { return silent.connected(); }));
    const int64_t id = silent.transport->get_unique_id();
    EXPECT_TRUE(host.session->peer_connected(id));
    // Stops about 100 ms before the limit, so the link checked next shows the host does not drop a
    // peer early. The second wait then crosses the limit.
    wait_ms(Session::REGISTER_MS - 100);
    frames(3);
    EXPECT_TRUE(silent.connected());
    wait_ms(100);
    ASSERT_TRUE(run_until([&] { return silent.gone; }, 10));
    EXPECT_FALSE(host.session->peer_connected(id));
    EXPECT_EQ(host.session->roster.size(), 1);
}

TEST_F(SessionDeadlinesTest, AGuestWithoutARosterGivesUpAfterTwelveSeconds) {
    Stranger& mute_host = add_stranger(true);
    mute_host.speaks({"_register"});
    Peer& guest = add_peer("Ash", StringName("ranger"), false);
    SignalRecorder recorder;
    recorder.watch(guest.session->failed, "failed");
    guest.tree->set_pause(true);
    ASSERT_EQ(guest.session->join(LOBBY), OK);
    // A registration that has arrived proves the link is up, so the timeout below can only come
    // from the roster that never follows.
    ASSERT_TRUE(run_until([&] { return !mute_host.heard.empty(); }));
    wait_ms(Session::CONNECT_MS - 50);
    EXPECT_TRUE(guest.session->active);
    EXPECT_EQ(guest.session->status, "Connecting...");
    wait_ms(100);
    EXPECT_FALSE(guest.session->active);
    EXPECT_EQ(guest.session->status, Session::CONNECT_TIMED_OUT);
    EXPECT_EQ(recorder.entries,
              (std::vector<SignalRecorder::Entry>{{"failed", {Session::CONNECT_TIMED_OUT}}}));
}

TEST_F(SessionDeadlinesTest, AGuestWithItsRosterWaitsWithoutALimit) {
    Peer& host = add_peer("Wren", StringName("ranger"), false);
    Peer& guest = add_peer("Ash", StringName("ranger"), false);
    ASSERT_EQ(host.session->host(0), OK);
    join(guest);
    wait_ms(Session::CONNECT_MS * 3);
    frames(3);
    EXPECT_TRUE(guest.session->active);
    EXPECT_EQ(guest.session->status, "Waiting for the host to begin.");
}

TEST_F(SessionDeadlinesTest, AGuestWhoseWorldNeverLoadsIsDroppedAndTheOthersLaunch) {
    auto [host, ash, oak] = gather_party();
    ash.session->set_ready(true);
    oak.session->set_ready(true);
    ASSERT_TRUE(run_until([&] { return host.session->can_start(); }));
    // Kept now, because the checks after the drop look up an id that no longer belongs to the
    // party.
    const int64_t oak_id = oak.session->local_peer();
    oak.held = true;
    host.session->start();
    // Two of the three are the host and Ash, and Oak alone keeps the trees paused.
    ASSERT_TRUE(run_until([&] { return host.session->ready_peers.size() == 2; }));
    ASSERT_TRUE(host.tree->is_paused());

    wait_ms(Session::LOADING_MS - 100);
    frames(2);
    EXPECT_TRUE(host.tree->is_paused());
    EXPECT_EQ(host.session->roster.size(), 3);
    // Past the limit the stalled guest is dropped at once, without waiting for its transport to give up.
    wait_ms(200);
    ASSERT_TRUE(run_until([&] { return !host.tree->is_paused() && !ash.tree->is_paused(); }, 10));
    // The drop has to show everywhere: in both remaining rosters, the actor list, the scene and
    // the transport.
    EXPECT_FALSE(host.session->roster.has(Variant(oak_id)));
    EXPECT_FALSE(ash.session->roster.has(Variant(oak_id)));
    EXPECT_EQ(host.session->actors.size(), 2u);
    EXPECT_FALSE(host.tree->get_current_scene()->get_node_or_null(fmt::format("Entities/Peer{}", oak_id)));
    EXPECT_FALSE(host.session->peer_connected(oak_id));
    EXPECT_TRUE(host.session->playing);
}
