// A guest's first whole state travels on the reliable channel and may land long after the motion that
// the host sent behind it, which the guest cannot place yet: what moved in between and then stood still
// must still reach the guest where the host has it.

#include <gtest/gtest.h>

#include "engine/scene/node2d.h"
#include "game/actors/player.h"
#include "game/items/items.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/props/resource_pile.h"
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
            if (auto* body = dynamic_cast<Node2D*>(on_host()->tracked(id));
                body && !body->is_physics_processing()) {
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

TEST_F(ReplicationCatchUp, AnEntityThatMovedBeforeItsSpawnReachedTheGuestStandsWhereTheHostHasIt) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& guest = add_peer("Ash", StringName("cleric"));
    ASSERT_NO_FATAL_FAILURE(launch_pair(host, guest));
    auto replication_of = [](Peer& peer) -> Replication* {
        return peer.session->world ? peer.session->world->get_node_as<Replication>("Replication") : nullptr;
    };
    ASSERT_TRUE(run_until([&] { return replication_of(guest) && replication_of(guest)->is_synced(); }, 2000));
    // From now on the reliable updates come three seconds after the motion sent behind them.
    InProcessNetwork::Conditions slow;
    slow.latency_ms = 3000;
    network->set_channel_conditions(0, slow);
    // A pile is laid down, and once its spawn has gone out it is carried off and set down again.
    ResourcePile* pile = ResourcePile::of(Items::WOOD, 3);
    pile->set_position(Vector2(400, 300));
    host.session->world->get_node("Entities")->add_child(pile);
    ASSERT_TRUE(run_until([&] { return pile->has_meta(Replication::NET_ID); }, 30));
    const String id = pile->get_meta(Replication::NET_ID).to_string();
    frames(6);
    const Vector2 to(700, 300);
    pile->set_position(to);
    // Its motion goes out (the scan finds the still pile moved within a second), repeated, and stops well
    // before the spawn lands.
    frames(120);
    ASSERT_EQ(replication_of(guest)->tracked(id), nullptr) << "the spawn came before the motion";
    ASSERT_TRUE(run_until([&] { return replication_of(guest)->tracked(id) != nullptr; }, 180));
    frames(30);
    auto* copy = dynamic_cast<Node2D*>(replication_of(guest)->tracked(id));
    ASSERT_NE(copy, nullptr);
    EXPECT_LE(copy->get_position().distance_to(to), 1.0f) << id << " stands at " << copy->get_position().x;
}
