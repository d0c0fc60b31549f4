// A guest's first whole state travels on the reliable channel and may land long after the motion that
// the host sent behind it, which the guest cannot place yet: what moved in between and then stood still
// must still reach the guest where the host has it.

#include <gtest/gtest.h>

#include "engine/scene/node2d.h"
#include "game/actors/player.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "tests/game/network/coop_fixture.h"

namespace {

class ReplicationCatchUp : public CoopTest {};

}  // namespace

TEST_F(ReplicationCatchUp, WhatMovedBeforeTheGuestHadItsFirstStateStandsWhereTheHostHasIt) {
    // The whole state comes a second and a half after the motion that follows it.
    InProcessNetwork::Conditions slow;
    slow.latency_ms = 1500;
    network->set_channel_conditions(0, slow);
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& guest = add_peer("Ash", StringName("cleric"));
    ASSERT_EQ(host.session->host(0), OK);
    join(guest);
    guest.session->set_ready(true);
    ASSERT_TRUE(run_until([&] { return host.session->can_start(); }, 1000));
    host.session->start();
    auto on_host = [&]() -> Replication* {
        return host.session->world ? host.session->world->get_node_as<Replication>("Replication") : nullptr;
    };
    ASSERT_TRUE(run_until([&] { return on_host() && on_host()->synced_guests() == 1; }, 2000));
    // Sent, and still on its way: a prop is carried off and set down again.
    Node2D* moved = nullptr;
    for (const String& id : on_host()->tracked_ids())
        if (id.rfind("i", 0) == 0)
            if (auto* body = dynamic_cast<Node2D*>(on_host()->tracked(id)); body && !body->is_physics_processing()) {
                moved = body;
                break;
            }
    ASSERT_NE(moved, nullptr);
    const String id = moved->get_meta(Replication::NET_ID).to_string();
    const Vector2 to = moved->get_position() + Vector2(300, 0);
    moved->set_position(to);
    frames(10);
    auto* on_guest = guest.session->world->get_node_as<Replication>("Replication");
    ASSERT_FALSE(on_guest->is_synced()) << "the move went out before the whole state arrived";
    ASSERT_TRUE(run_until([&] { return on_guest->is_synced(); }, 1000));
    frames(180);
    auto* copy = dynamic_cast<Node2D*>(on_guest->tracked(id));
    ASSERT_NE(copy, nullptr);
    EXPECT_LE(copy->get_position().distance_to(to), 1.0f) << id << " stands at " << copy->get_position().x;
}
