/*
 * Sends hand-made input frames to a real host and checks how they reach the guest's character
 * there. A frame passes type and range checks, then sets the character's move, aim and flags and
 * adds a position report; a refused frame touches none of them. The tests also cover the stop
 * after a silence and, on a bare player without a session, which position reports are kept. Frames
 * must carry rising sequence numbers, so each test counts its own upwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/actors/player.h"
#include "game/network/session.h"
#include "tests/game/network/coop_fixture.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// A running co-op run on the host whose guest is a stranger sending frames by hand.
class SessionInputFramesTest : public CoopTest {
protected:
    void SetUp() override {
        CoopTest::SetUp();
        // The actor is the host's copy of the guest's character, the one that incoming frames
        // steer.
        actor = launch_with_stranger(host, guest);
        ASSERT_NE(actor, nullptr);
    }
    // Returns only after two frames have run, so a caller can check the effect, or its absence,
    // straight away.
    void send(const Array& frame) {
        // A frame the sender's own table refuses never leaves, and the host moves nothing, as it must.
        (void)guest->api.rpc_id(Session::HOST_PEER, StringName("input_frame"), frame);
        frame_and_wait();
    }
    void frame_and_wait() { frames(2); }

    Peer* host = nullptr;
    Stranger* guest = nullptr;
    Player* actor = nullptr;
};

// Builds a frame in the order the host expects. The teleport count defaults to 0, which matches a
// character that has not teleported yet; a report with another count would be dropped.
Array frame_of(int64_t seq, Vector2 position, Vector2 move, Vector2 aim, int64_t flags,
               int64_t teleport = 0) {
    return Array{seq, position, move, aim, flags, teleport};
}

}  // namespace

TEST_F(SessionInputFramesTest, AFrameIsAppliedWholeOrNotAtAll) {
    struct Row {
        const char* what;
        Array frame;
        bool applied;
        Vector2 move;
        Vector2 aim;
        Vector2 reported;
    };
    const Vector2 here(10, 20);
    // Finite values out of range are pulled in and the frame still counts: a move of (3, 4) has
    // length 5 and becomes (0.6, 0.8), an aim of 10000 becomes 4096, and the position (-9000,
    // 9000) becomes (-4096, 2688). A value that is not finite or has the wrong type refuses the
    // whole frame.
    const Row rows[] = {
        {"a plain frame", frame_of(0, here, Vector2(0.5f, 0), Vector2(30, 40), 0), true, Vector2(0.5f, 0),
         Vector2(30, 40), here},
        {"a move longer than 1", frame_of(0, here, Vector2(3, 4), Vector2(30, 40), 0), true,
         Vector2(0.6f, 0.8f), Vector2(30, 40), here},
        {"an aim far outside", frame_of(0, here, Vector2(), Vector2(10000, 0), 0), true, Vector2(),
         Vector2(4096, 0), here},
        {"a position outside", frame_of(0, Vector2(-9000, 9000), Vector2(), Vector2(), 0), true, Vector2(),
         Vector2(), Vector2(-4096, 2688)},
        {"a NaN in the move",
         frame_of(0, here, Vector2(static_cast<float>(NaN), 0), Vector2(), 0),
         false,
         {},
         {},
         {}},
        {"an infinite aim",
         frame_of(0, here, Vector2(), Vector2(0, static_cast<float>(INF)), 0),
         false,
         {},
         {},
         {}},
        {"a NaN position",
         frame_of(0, Vector2(static_cast<float>(NaN), 1), Vector2(), Vector2(), 0),
         false,
         {},
         {},
         {}},
        {"the sequence as a real",
         Array{2.0, here, Vector2(1, 0), Vector2(), int64_t(0), int64_t(0)},
         false,
         {},
         {},
         {}},
        {"the flags as a real",
         Array{int64_t(2), here, Vector2(1, 0), Vector2(), 1.0, int64_t(0)},
         false,
         {},
         {},
         {}},
        {"the teleport count as text",
         Array{int64_t(2), here, Vector2(1, 0), Vector2(), int64_t(0), "0"},
         false,
         {},
         {},
         {}},
        {"the move as a list",
         Array{int64_t(2), here, Array{1, 0}, Vector2(), int64_t(0), int64_t(0)},
         false,
         {},
         {},
         {}},
        {"the aim as a rectangle",
         Array{int64_t(2), here, Vector2(1, 0), Rect2(0, 0, 1, 1), int64_t(0), int64_t(0)},
         false,
         {},
         {},
         {}},
    };
    int64_t seq = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A marker the frame would overwrite.
        actor->net_input.network_move = Vector2(-0.25f, 0);
        actor->net_input.network_aim = Vector2(-1, -1);
        // The copy follows and drops reports it has played, so the newest kept one tells what arrived.
        auto newest = [&] {
            const auto kept = actor->kept_reports();
            return kept.empty() ? std::pair<int64_t, Vector2>{-1, Vector2()} : kept.back();
        };
        const auto before = newest();
        Array frame = r.frame;
        // Each row gets a fresh number, 2 for the first, 4 for the second and so on, so a refusal
        // cannot be put down to an old sequence. A sequence that is not an integer stays as the
        // row wrote it, because its type is what that row tests.
        if (frame[0].get_type() == Variant::INT) frame[0] = (seq += 2);
        send(frame);
        if (!r.applied) {
            // The good fields of a refused frame must not get through either: the row with real
            // flags carries the move (1, 0), yet the marker has to survive.
            EXPECT_EQ(actor->net_input.network_move, Vector2(-0.25f, 0));
            EXPECT_EQ(actor->net_input.network_aim, Vector2(-1, -1));
            EXPECT_EQ(newest(), before);
            continue;
        }
        // Shortening the move to length 1 involves a division and rounding, so it is compared with
        // a tolerance, while the aim and position are compared exactly.
        EXPECT_NEAR(actor->net_input.network_move.x, r.move.x, 1e-6);
        EXPECT_NEAR(actor->net_input.network_move.y, r.move.y, 1e-6);
        EXPECT_EQ(actor->net_input.network_aim, r.aim);
        EXPECT_EQ(newest(), (std::pair<int64_t, Vector2>{seq, r.reported}));
    }
}

TEST_F(SessionInputFramesTest, TheFlagsSteerTheCharacterAndAnUnchangedLockIsNotWrittenAgain) {
    struct Row {
        int64_t flags;
        bool swing, locked, busy, sprint;
    };
    // The row with 15 sets the four lowest bits and expects all four effects together. The closing
    // row of 0 shows that a frame clears what an earlier one set, so flags are states and not
    // one-off events.
    const Row rows[] = {
        {0, false, false, false, false},
        {Session::FRAME_SWING, true, false, false, false},
        {Session::FRAME_LOCKED, false, true, false, false},
        {Session::FRAME_BUSY, false, false, true, false},
        {Session::FRAME_SPRINT, false, false, false, true},
        {15, true, true, true, true},
        {0, false, false, false, false},
    };
    int64_t seq = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flags);
        // Reporting the character's present position keeps the frame from asking it to move, so
        // only the flags are under test.
        send(frame_of(seq += 2, actor->get_global_position(), Vector2(), Vector2(), r.flags));
        EXPECT_EQ(actor->net_input.network_swing, r.swing);
        EXPECT_EQ(actor->is_controls_locked(), r.locked);
        EXPECT_EQ(actor->is_busy(), r.busy);
        EXPECT_EQ(actor->net_input.network_sprint, r.sprint);
    }
    // Writing the lock, even to the same value, asks for the swing to be let go first; frames that hold
    // the swing with the lock clear therefore swing only because the lock is left alone.
    const int64_t swings = actor->net_state().network_swing_serial;
    for (int i = 0; i < 30; ++i)
        send(frame_of(seq += 2, actor->get_global_position(), Vector2(), Vector2(60, 0),
                      Session::FRAME_SWING));
    // The serial only has to grow, since how many swings fit into these 30 sends depends on the
    // pace of a swing.
    EXPECT_GT(actor->net_state().network_swing_serial, swings);
}

TEST_F(SessionInputFramesTest, ASilentGuestStopsAfterHalfASecondButKeepsItsLock) {
    int64_t seq = 0;
    // Sets everything that silence should clear, and the lock that it should leave alone, in one
    // good frame.
    send(frame_of(seq += 2, actor->get_global_position(), Vector2(1, 0), Vector2(),
                  Session::FRAME_SWING | Session::FRAME_SPRINT | Session::FRAME_LOCKED));
    ASSERT_EQ(actor->net_input.network_move, Vector2(1, 0));
    // Only broken frames from now on: none of them counts as being heard.
    const uint64_t heard = Clock::get_ticks_msec();
    // The clock was read after the good frame had already been handled, so the real silence is a
    // little longer than the measured one. Ending the loop 50 ms early leaves room for that, and
    // the wait below then crosses the limit.
    while (Clock::get_ticks_msec() - heard < Session::SILENCE_MS - 50) {
        send(frame_of(seq += 2, Vector2(static_cast<float>(NaN), 0), Vector2(1, 0), Vector2(), 0));
        EXPECT_EQ(actor->net_input.network_move, Vector2(1, 0));
    }
    wait_ms(100);
    EXPECT_EQ(actor->net_input.network_move, Vector2());
    EXPECT_FALSE(actor->net_input.network_swing);
    EXPECT_FALSE(actor->net_input.network_sprint);
    EXPECT_TRUE(actor->is_controls_locked());
    // The host's own character is never stopped for silence.
    Player* own = host->session->actors[0].second.get();
    ASSERT_NE(own, nullptr);
    // Written by hand and refreshed by no frame, so it would be cleared if the silence rule also
    // covered the host's own character.
    own->net_input.network_move = Vector2(0, 1);
    wait_ms(Session::SILENCE_MS * 2);
    EXPECT_EQ(own->net_input.network_move, Vector2(0, 1));
}

TEST(PlayerReports, KeepOnlyNewerReportsOfTheCurrentTeleportAtMost48) {
    Player player;
    player.receive_report(4, Vector2(1, 1), 0);
    player.receive_report(4, Vector2(2, 2), 0);  // repeated
    player.receive_report(2, Vector2(3, 3), 0);  // late
    player.receive_report(6, Vector2(4, 4), 1);  // from after a teleport this copy never made
    // Only the first report is left. The repeat did not replace its position either, so the first
    // arrival of a sequence wins.
    EXPECT_EQ(player.kept_reports(), (std::vector<std::pair<int64_t, Vector2>>{{4, Vector2(1, 1)}}));
    for (int64_t seq = 6; seq < 6 + 2 * 60; seq += 2) player.receive_report(seq, Vector2(), 0);
    const auto kept = player.kept_reports();
    ASSERT_EQ(kept.size(), Player::MAX_REPORTS);
    // The loop sends 60 reports, numbered 6 to 124. With 48 kept, the oldest is 6 + 120 - 96 = 30
    // and the newest 124, so a full list gives up its oldest entries.
    EXPECT_EQ(kept.front().first, 6 + 2 * 60 - 2 * static_cast<int64_t>(Player::MAX_REPORTS));
    EXPECT_EQ(kept.back().first, 6 + 2 * 60 - 2);
}
