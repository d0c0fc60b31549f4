#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/input/input_event_mouse_motion.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "game/actors/lantern.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/network/session.h"
#include "game/ui/game_menu.h"
#include "tests/game/actors/player_input_fixture.h"

namespace {

constexpr double STEP = SceneTree::PHYSICS_STEP;

// A real player scene on a real tree, as a guest's own avatar, the host's copy of a guest's avatar or
// another player's replica on a guest.
class PlayerPredictionFixture : public PlayerInputTest {
protected:
    void SetUp() override {
        PlayerInputTest::SetUp();
        Input* input = Input::get_singleton();
        for (const char* action : {"move_left", "move_right", "move_up", "move_down", "swing", "sprint"})
            input->action_release(action);
    }
    // The guest's own avatar, in a session that keeps the frames it would send.
    Player* guest_own(Vector2 at = Vector2()) {
        client = become_client();
        spawn(at);
        player->network_id = client->local_peer();
        EXPECT_EQ(player->get_role(), Player::Role::PREDICTED);
        return player;
    }
    // The host's copy of guest 5's avatar.
    Player* host_copy(Vector2 at = Vector2()) {
        spawn(at);
        host_a_run();
        player->network_id = 5;
        EXPECT_EQ(player->get_role(), Player::Role::REMOTE_CONTROLLED);
        return player;
    }
    static void point_at(Vector2 at) {
        auto motion = std::make_shared<InputEventMouseMotion>();
        motion->position = at;
        send(motion);
    }
    double x() const { return player->get_global_position().x; }

    CommandingClient* client = nullptr;
};

using PlayerPredictionCorrection = PlayerPredictionFixture;
using PlayerPredictionReports = PlayerPredictionFixture;
using PlayerPredictionBudget = PlayerPredictionFixture;
using PlayerPredictionFrames = PlayerPredictionFixture;
using PlayerPredictionReplica = PlayerPredictionFixture;

}  // namespace

TEST_F(PlayerPredictionCorrection, SmallDifferencesStayEasedOnesShrinkAFifthATickAndFarOnesJump) {
    guest_own();
    tick(10);
    ASSERT_EQ(player->sequence(), 10);
    // Within the tolerance nothing moves.
    player->reconcile(Vector2(3, 0), 6.0);
    EXPECT_EQ(player->pending_correction(), Vector2());
    tick();
    EXPECT_EQ(player->get_global_position(), Vector2());

    // 10 px goes as 2, 1.6, 1.28 ... px, and the last half pixel at once.
    player->reconcile(Vector2(10, 0), 6.0);
    EXPECT_EQ(player->pending_correction(), Vector2(10, 0));
    std::vector<double> steps;
    for (int i = 0; i < 30 && player->pending_correction() != Vector2(); ++i) {
        const double before = x();
        tick();
        steps.push_back(x() - before);
    }
    ASSERT_EQ(steps.size(), 15u);
    EXPECT_NEAR(steps[0], 2.0, 1e-4);
    EXPECT_NEAR(steps[1], 1.6, 1e-4);
    EXPECT_NEAR(steps[2], 1.28, 1e-4);
    EXPECT_NEAR(steps[13], 10 * 0.2 * std::pow(0.8, 13), 1e-4);
    EXPECT_NEAR(steps[14], 10 * std::pow(0.8, 14), 1e-4);  // under half a pixel: taken whole
    EXPECT_LT(steps[14], Player::CORRECTION_SETTLE);
    EXPECT_NEAR(x(), 10.0, 1e-4);
    // The history moved with it: the same word from the host finds nothing left to correct.
    player->reconcile(Vector2(10, 0), 6.0);
    EXPECT_EQ(player->pending_correction(), Vector2());

    // 150 px is one jump, drawn at once at the new place, the lantern with it.
    player->reconcile(Vector2(160, 0), 6.0);
    tick();
    EXPECT_NEAR(x(), 160.0, 1e-3);
    EXPECT_EQ(player->pending_correction(), Vector2());
    tree.advance(STEP * 0.5);
    EXPECT_NEAR(player->get_interpolated_global_transform().origin.x, 160.0, 1e-3);
    ASSERT_NE(player->lantern(), nullptr);
    EXPECT_NEAR(player->lantern()->get_global_position().x, 160.0, 1e-3);
}

TEST_F(PlayerPredictionCorrection, TheHostsWordIsComparedWithTheHistoryAtItsPlaybackPosition) {
    guest_own();
    tick();                                        // sequence 1 at (0, 0)
    player->set_global_position(Vector2(20, 0));
    tick();                                        // sequence 2 at (20, 0)
    struct Row {
        const char* what;
        Vector2 host;
        double playback;
        Vector2 correction;
    };
    const Row rows[] = {
        {"halfway between two entries", Vector2(18, 0), 1.5, Vector2(8, 0)},
        {"on an entry", Vector2(28, 0), 2.0, Vector2(8, 0)},
        {"past the last entry, without a next one", Vector2(26, 0), 2.9, Vector2(6, 0)},
        {"within the tolerance", Vector2(14, 0), 1.5, Vector2()},
        {"no entry there", Vector2(100, 0), 7.0, Vector2()},
        {"no playback yet", Vector2(100, 0), -1.0, Vector2()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        player->reconcile(r.host, r.playback);
        EXPECT_NEAR(player->pending_correction().x, r.correction.x, 1e-4);
        EXPECT_EQ(player->pending_correction().y, 0.0f);
    }
    // Each word replaces the last; a fallen avatar hears none.
    player->reconcile(Vector2(28, 0), 2.0);
    player->dead = true;
    player->reconcile(Vector2(20, 0), 2.0);
    EXPECT_EQ(player->pending_correction(), Vector2(8, 0));
}

TEST_F(PlayerPredictionCorrection, TheHistoryKeepsTheLastEntriesOnly) {
    guest_own();
    tick(200);
    const auto& history = PlayerTestAccess::history(*player);
    ASSERT_EQ(history.size(), Player::HISTORY);
    EXPECT_EQ(history.begin()->first, 21);
    EXPECT_EQ(history.rbegin()->first, 200);
}

TEST_F(PlayerPredictionCorrection, ANewTeleportPlacesTheAvatarAndForgetsThePrediction) {
    guest_own(Vector2(10, 10));
    tick(6);
    player->reconcile(Vector2(40, 10), 3.0);
    ASSERT_NE(player->pending_correction(), Vector2());
    player->velocity = Vector2(100, 0);
    // Counter 0 is the start: nothing to apply.
    player->apply_teleport();
    EXPECT_EQ(player->get_global_position(), Vector2(10, 10));

    player->set("net_teleport", Variant(Array{int64_t(1), Vector2(500, 300)}));
    player->apply_teleport();
    EXPECT_EQ(player->get_global_position(), Vector2(500, 300));
    EXPECT_EQ(player->velocity, Vector2());
    EXPECT_EQ(player->motion().travel_velocity, Vector2());
    EXPECT_EQ(player->pending_correction(), Vector2());
    EXPECT_TRUE(PlayerTestAccess::history(*player).empty());
    tree.advance(STEP * 0.5);
    EXPECT_NEAR(player->get_interpolated_global_transform().origin.x, 500.0, 1e-3);
    EXPECT_NEAR(player->lantern()->get_global_position().x, 500.0, 1e-3);
    // The same counter sent again, as a state sent whole again carries it, is no second jump.
    player->set_global_position(Vector2(520, 300));
    player->apply_teleport();
    EXPECT_EQ(player->get_global_position(), Vector2(520, 300));
}

TEST_F(PlayerPredictionReports, PlaybackStaysFourBehindReanchorsAfterAHitchAndNeverPassesTheNewest) {
    host_copy();
    auto ack = [&] { return player->net_state().network_ack; };
    // The first reports: playback starts 4 behind the newest, but never before the first kept.
    player->receive_report(2, Vector2(2, 0), 0);
    player->receive_report(4, Vector2(4, 0), 0);
    tick();
    EXPECT_EQ(ack(), 2.0);
    for (int64_t seq = 6; seq <= 40; seq += 2) player->receive_report(seq, Vector2(float(seq), 0), 0);
    // 38 behind: it jumps to 4 behind instead of fast-forwarding.
    tick();
    EXPECT_EQ(ack(), 36.0);
    EXPECT_NEAR(x(), 36.0, 1e-3);
    // With one report every second tick it moves one number a tick on the whole, 4 behind on the whole.
    int64_t newest = 40;
    double lag = 0.0, advanced = 0.0;
    const int ticks = 60;
    for (int i = 0; i < ticks; ++i) {
        if (i % 2 == 0) {
            newest += 2;
            player->receive_report(newest, Vector2(float(newest), 0), 0);
        }
        const double before = ack();
        lag += double(newest) - before;
        tick();
        SCOPED_TRACE(i);
        EXPECT_GE(ack() - before, Player::PACE_LEAST - 1e-9);
        EXPECT_LE(ack() - before, Player::PACE_MOST + 1e-9);
        advanced += ack() - before;
        EXPECT_NEAR(x(), ack(), 1e-3);  // the place interpolated between the reports around it
    }
    EXPECT_NEAR(advanced / ticks, 1.0, 0.05);
    EXPECT_NEAR(lag / ticks, double(Player::REPORT_CUSHION) + 0.5, 0.3);
    // A lag of 8 runs at 1.32, one of 2 at 0.84.
    PlayerTestAccess::net_state(*player).network_ack = double(newest - 8);
    tick();
    EXPECT_NEAR(ack(), double(newest - 8) + 1.32, 1e-9);
    PlayerTestAccess::net_state(*player).network_ack = double(newest - 2);
    tick();
    EXPECT_NEAR(ack(), double(newest - 2) + 0.84, 1e-9);
    // Without new reports it stops at the newest and stands at its place.
    tick(20);
    EXPECT_EQ(ack(), double(newest));
    EXPECT_NEAR(x(), double(newest), 1e-3);
    EXPECT_LE(PlayerTestAccess::reports(*player), 2u);
    // Reports of an old teleport or no newer than the last change nothing.
    const auto kept = player->kept_reports();
    player->receive_report(newest, Vector2(900, 0), 0);
    player->receive_report(newest + 2, Vector2(900, 0), 1);
    EXPECT_EQ(player->kept_reports(), kept);
}

TEST_F(PlayerPredictionBudget, AFarClaimIsReachedNoFasterThanTheAvatarCouldRun) {
    host_copy();
    player->receive_report(2, Vector2(1000, 0), 0);
    tick();
    EXPECT_NEAR(x(), 260.0, 1e-3);  // the whole reserve at once
    tick(60);
    EXPECT_NEAR(x(), 540.0, 0.05);  // then 280 px a second
    EXPECT_NEAR(player->velocity.x, 280.0, 0.05);
    EXPECT_NEAR(player->motion().travel_velocity.x, 280.0, 0.05);
    // The sprint bit is kept and changes nothing.
    player->net_input.network_sprint = true;
    const double before = x();
    tick(6);
    EXPECT_NEAR(x() - before, 28.0, 0.05);
}

TEST_F(PlayerPredictionBudget, EveryFactorMultipliesTheRefill) {
    struct Row {
        const char* what;
        bool wolf, haste, overdrive, bold;
        double refill;  // px a second
    };
    const Row rows[] = {
        {"on foot", false, false, false, false, 280.0},
        {"wolf form", true, false, false, false, 364.0},
        {"haste", false, true, false, false, 420.0},
        {"overdrive", false, false, true, false, 420.0},
        {"bold strike", false, false, false, true, 364.0},
        {"all of them", true, true, true, true, 280.0 * 1.3 * 1.5 * 1.5 * 1.3},
    };
    host_copy();
    int64_t seq = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        player->set_wolf_form(r.wolf);
        Player::TimedStates& timed = PlayerTestAccess::timed(*player);
        timed.speed_potion_remaining = r.haste ? 10.0 : 0.0;
        timed.free_haste = true;
        timed.boost_remaining = r.overdrive ? 10.0 : 0.0;
        timed.bold_remaining = r.bold ? 10.0 : 0.0;
        // A claim far enough to spend the reserve, then a tick that moves only by what refilled.
        player->receive_report(seq += 2, player->get_global_position() + Vector2(5000, 0), 0);
        tick(2);
        const double before = x();
        tick();
        EXPECT_NEAR((x() - before) / STEP, r.refill, 0.05);
        PlayerTestAccess::net_state(*player).network_ack = -1.0;
    }
}

TEST_F(PlayerPredictionBudget, AClaimBeyondAWallGlidesAlongItAndNeverPasses) {
    wall(Vector2(100, 0), Vector2(20, 2000));  // its face at x = 90
    host_copy();
    player->receive_report(2, Vector2(200, 120), 0);
    tick(240);
    EXPECT_LE(x() + Player::BODY_RADIUS, 90.0 + 1e-3);
    EXPECT_NEAR(x(), 90.0 - Player::BODY_RADIUS, 0.5);
    EXPECT_NEAR(player->get_global_position().y, 120.0, 0.5);  // slid along the wall to the claim's height
}

TEST_F(PlayerPredictionFrames, FramesGoOutEveryEvenTickWithTheFlagsOfTheGuestsState) {
    guest_own(Vector2(50, 60));
    auto* menu = new GameMenu();
    tree.get_root()->add_child(menu);
    menu->showing = false;
    tick(4);
    ASSERT_EQ(client->frames.size(), 2u);
    EXPECT_EQ(client->frames[0][0].to_int(), 2);  // the first frame is the second tick's
    EXPECT_EQ(client->frames[1][0].to_int(), 4);
    client->frames.clear();

    Input* input = Input::get_singleton();
    struct Row {
        const char* what;
        std::function<void()> set;
        int64_t flags;
        bool moves;
    };
    const Row rows[] = {
        {"free", [] {}, Session::FRAME_SWING | Session::FRAME_SPRINT, true},
        {"busy", [&] { player->set_busy(true); }, Session::FRAME_BUSY | Session::FRAME_SPRINT, true},
        {"locked", [&] { player->set_controls_locked(true); }, Session::FRAME_LOCKED, false},
        {"the menu showing", [&] { menu->showing = true; }, Session::FRAME_LOCKED, false},
        {"dead", [&] { player->dead = true; }, Session::FRAME_LOCKED, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        player->set_busy(false);
        player->set_controls_locked(false);
        menu->showing = false;
        player->dead = false;
        player->teleport(Vector2(50, 60));
        point_at(Vector2(300, 20));
        input->action_press("move_right");
        input->action_press("swing");
        input->action_press("sprint");
        r.set();
        client->frames.clear();
        tick(2);
        ASSERT_EQ(client->frames.size(), 1u);
        const Array& f = client->frames[0];
        EXPECT_EQ(f[0].to_int() % 2, 0);
        EXPECT_EQ(f[0].to_int(), player->sequence());
        EXPECT_EQ(f[1].to_vector2(), player->get_global_position());
        EXPECT_EQ(f[2].to_vector2(), r.moves ? Vector2(1, 0) : Vector2());
        EXPECT_EQ(f[3].to_vector2(), Input::get_singleton()->get_world_mouse_position());
        EXPECT_EQ(f[4].to_int(), r.flags);
        EXPECT_EQ(f[5].to_int(), 0);
        input->action_release("move_right");
        input->action_release("swing");
        input->action_release("sprint");
    }
    player->dead = false;
    menu->showing = false;
    // A stick aims 78 px ahead of the avatar; the frame carries the teleport it last received.
    stick(0, 1);
    player->set("net_teleport", Variant(Array{int64_t(3), Vector2(50, 60)}));
    client->frames.clear();
    tick(2);
    ASSERT_EQ(client->frames.size(), 1u);
    EXPECT_EQ(client->frames[0][3].to_vector2(), player->get_global_position() + Vector2(0, 78));
    EXPECT_EQ(client->frames[0][5].to_int(), 3);
}

TEST_F(PlayerPredictionReplica, AReplicaOnlyPresentsWhatReplicationGivesIt) {
    client = become_client();
    spawn(Vector2(40, 40));
    player->network_id = client->local_peer() + 1;
    ASSERT_EQ(player->get_role(), Player::Role::REPLICA);
    tick();
    Player::TimedStates& timed = PlayerTestAccess::timed(*player);
    timed.jump_remaining = 0.3;
    PlayerTestAccess::roll_time(*player) = 0.2;
    PlayerTestAccess::motion(*player).travel_velocity = Vector2(200, 0);
    PlayerTestAccess::motion(*player).move_input = Vector2(1, 0);
    player->net_input.network_move = Vector2(0, 1);
    tick(6);
    // Its clocks run, but it moves only as replication places it.
    EXPECT_EQ(player->get_global_position(), Vector2(40, 40));
    EXPECT_NEAR(timed.jump_remaining, 0.2, 1e-9);
    EXPECT_NEAR(PlayerTestAccess::roll_time(*player), 0.1, 1e-9);
    EXPECT_EQ(player->motion().move_input, Vector2(1, 0));
    ASSERT_NE(player->animation(), nullptr);
    EXPECT_TRUE(player->animation()->is_airborne());
    EXPECT_EQ(player->animation()->get_octant(), 0);  // running along +x

    // A swing the host began turns the figure into its combat pose toward the weapon's direction.
    ASSERT_TRUE(player->weapon->swing(Vector2(0, 1), true));
    tick();
    EXPECT_TRUE(player->animation()->is_combat_pose());
    EXPECT_EQ(player->animation()->get_octant(), 2);
    tick(120);
    EXPECT_FALSE(player->weapon->is_swinging());
    EXPECT_FALSE(player->animation()->is_combat_pose());

    // A fallen replica keeps only its roll clock.
    player->dead = true;
    timed.jump_remaining = 0.3;
    PlayerTestAccess::roll_time(*player) = 0.2;
    tick(6);
    EXPECT_NEAR(timed.jump_remaining, 0.3, 1e-9);
    EXPECT_NEAR(PlayerTestAccess::roll_time(*player), 0.1, 1e-9);
}
