#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/input/input.h"
#include "game/actors/player.h"
#include "game/items/player_class.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "tests/game/network/coop_fixture.h"
#include "tests/game/network/replication_fixture.h"

namespace {

using PlayerPredictionMend = ReplicationHostFixture;

std::set<String> keys_of(const Dictionary& d) {
    std::set<String> keys;
    for (const Variant& k : d.keys()) keys.insert(k.to_string());
    return keys;
}

// A host and one guest, each with the real world, on the in-process network; the guest's own avatar is
// walked by the keys while the host's own stands locked, so only the guest's moves.
class PlayerPredictionSoak : public CoopTest {
protected:
    void SetUp() override {
        CoopTest::SetUp();
        release_keys();
        host = &add_peer("Wren", StringName("ranger"));
        guest = &add_peer("Ash", StringName("cleric"));
        ASSERT_EQ(host->session->host(0), OK);
        join(*guest);
        guest->session->set_ready(true);
        ASSERT_TRUE(run_until([&] { return host->session->can_start(); }));
        host->session->start();
        ASSERT_TRUE(run_until([&] {
            return guest->session->playing && host->session->ready_peers.size() == 2 && !host->tree->is_paused() &&
                   !guest->tree->is_paused();
        }));
        const int64_t me = guest->session->local_peer();
        for (const auto& [peer, ref] : guest->session->actors)
            if (peer == me) own = ref.get();
        for (const auto& [peer, ref] : host->session->actors) {
            if (peer == me) copy = ref.get();
            if (peer == Session::HOST_PEER) ref.get()->set_controls_locked(true);
        }
        ASSERT_TRUE(own && copy);
        ASSERT_EQ(own->get_role(), Player::Role::PREDICTED);
        ASSERT_EQ(copy->get_role(), Player::Role::REMOTE_CONTROLLED);
        auto* replication = guest->session->world->get_node_as<Replication>("Replication");
        ASSERT_TRUE(replication && run_until([&] { return replication->is_synced(); }));
    }
    void TearDown() override {
        release_keys();
        CoopTest::TearDown();
    }
    static void release_keys() {
        for (const char* action : {"move_left", "move_right", "move_up", "move_down"})
            Input::get_singleton()->action_release(action);
    }
    static void hold(const char* action) {
        release_keys();
        if (action) Input::get_singleton()->action_press(action);
    }
    // One frame, noting how far the guest's own avatar went in it.
    void step() {
        const Vector2 before = own->get_global_position();
        frame();
        moves.push_back(own->get_global_position().distance_to(before));
    }

    Peer* host = nullptr;
    Peer* guest = nullptr;
    Player* own = nullptr;
    Player* copy = nullptr;
    std::vector<float> moves;
};

}  // namespace

TEST_F(PlayerPredictionMend, ACastTheHostRefusesSendsTheAvatarsWholeStateAgain) {
    guest->speaks("_command", MultiplayerPeer::TRANSFER_MODE_RELIABLE, 2);
    copy->take_role(PlayerClass::WILD_KNIGHT);
    host->session->playing = true;
    start();
    host_ticks(2);
    std::set<String> every_key;
    for (const Array& update : guest->heard_of("_state_update")) {
        const Dictionary spawns = update[1].to_dictionary();
        if (const Variant* spawn = spawns.find(Variant(String("p2"))))
            every_key = keys_of(spawn->to_dictionary().get("state").to_dictionary());
    }
    ASSERT_TRUE(every_key.count("wolf_form"));
    auto sent_for_copy = [&] {
        Dictionary merged;
        for (const Array& update : guest->heard_of("_state_update")) {
            const Dictionary changes = update[2].to_dictionary();
            const Variant* change = changes.find(Variant(String("p2")));
            if (!change) continue;
            const Dictionary fields = change->to_dictionary();
            for (int64_t i = 0; i < fields.size(); ++i) merged.set(fields.key_at(i), fields.value_at(i));
        }
        return merged;
    };
    auto cast_shift = [&] {
        guest->heard.clear();
        EXPECT_EQ(guest->api.rpc_id(Session::HOST_PEER, StringName("_command"),
                                    Array{String("cast"), Array{int64_t(PlayerClass::Q), Vector2(50, 0), 0.0}}),
                  OK);
        host_ticks(3);
    };

    // The guest shifted at once, but its frames' lock reached the host first: the host refuses the cast.
    copy->set_controls_locked(true);
    cast_shift();
    EXPECT_FALSE(copy->is_wolf_form());
    Dictionary sent = sent_for_copy();
    EXPECT_EQ(keys_of(sent), every_key);
    EXPECT_EQ(sent.get("wolf_form"), Variant(false));
    // Without a cast, what did not change is not sent again.
    guest->heard.clear();
    host_ticks(3);
    EXPECT_TRUE(sent_for_copy().empty());
    // A cast the host takes shifts its copy, and the whole state goes again with the new shape.
    copy->set_controls_locked(false);
    cast_shift();
    EXPECT_TRUE(copy->is_wolf_form());
    sent = sent_for_copy();
    EXPECT_EQ(keys_of(sent), every_key);
    EXPECT_EQ(sent.get("wolf_form"), Variant(true));
    host->session->playing = false;
}

TEST_F(PlayerPredictionSoak, AGuestWalkingABadLinkIsFollowedAndJumpsOnlyAtTheHostsTeleport) {
    network->set_conditions(far_link());
    // A square on the open ground of the camp, then the same square again from where the host puts it.
    const char* path[] = {"move_right", "move_up", "move_left", "move_down"};
    const Vector2 teleported = own->get_global_position() + Vector2(-300, 20);
    size_t teleport_frame = 0;
    for (int lap = 0; lap < 2; ++lap) {
        for (const char* leg : path) {
            hold(leg);
            for (int i = 0; i < 30; ++i) step();
        }
        hold(nullptr);
        for (int i = 0; i < 30; ++i) step();
        if (lap == 0) {
            teleport_frame = moves.size();
            copy->teleport(teleported);
            // The second square starts once the guest has heard of the teleport.
            for (int i = 0; i < 120 && moves.back() <= 3 * Player::CORRECTION_TOLERANCE; ++i) step();
            for (int i = 0; i < 10; ++i) step();
        }
    }
    hold(nullptr);
    for (int i = 0; i < 120; ++i) step();

    EXPECT_LE(copy->get_global_position().distance_to(own->get_global_position()), 5.0f);
    EXPECT_EQ(copy->net_state().net_teleport_counter, 1);
    // One jump, the teleport's, a little after the host made it; every other frame is a walker's step.
    std::vector<size_t> jumps;
    for (size_t i = 0; i < moves.size(); ++i)
        if (moves[i] > 3 * Player::CORRECTION_TOLERANCE) jumps.push_back(i);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_GT(jumps[0], teleport_frame);
    EXPECT_LT(jumps[0], teleport_frame + 120);
    // The second square was walked from where the host put it.
    EXPECT_LE(own->get_global_position().distance_to(teleported), 60.0f);
}
