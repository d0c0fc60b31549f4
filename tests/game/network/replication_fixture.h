#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "game/actors/player.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "tests/game/network/coop_fixture.h"

// A host session with a small world of its own making and one guest, a stranger on the in-process
// network that registers, is loaded, and records every replication message it hears. The world root
// holds `Entities` with the host's character and the guest's copy; a test adds what it needs before
// `start` adds the replication node.
class ReplicationHostFixture : public CoopTest {
protected:
    void SetUp() override {
        CoopTest::SetUp();
        host = &add_peer("Wren", StringName("ranger"), false);
        ASSERT_EQ(host->session->host(0), OK);
        guest = &add_stranger();
        guest->speaks({"_register", "_roster", "_told_to_leave"});
        guest->speaks("_state_update", MultiplayerPeer::TRANSFER_MODE_RELIABLE, 0);
        guest->speaks("_end", MultiplayerPeer::TRANSFER_MODE_RELIABLE, 0);
        guest->speaks("_motion", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE, Replication::MOTION_CHANNEL);
        guest->speaks("_fx", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE, Replication::FX_CHANNEL);
        ASSERT_TRUE(run_until([&] { return guest->connected() && !guest->api.get_peers().empty(); }));
        EXPECT_EQ(guest->api.rpc_id(Session::HOST_PEER, StringName("_register"),
                                    Array{Session::PROTOCOL, "Ash", Variant(StringName("ranger"))}),
                  OK);
        ASSERT_TRUE(run_until([&] { return host->session->roster.size() == 2; }));
        guest_peer = guest->api.get_unique_id();

        world = new Node2D();
        world->set_name("World");
        entities = new Node2D();
        entities->set_name("Entities");
        world->add_child(entities);
        own = make_player(Session::HOST_PEER, 1, Vector2(0, 0));
        copy = make_player(guest_peer, 2, Vector2(0, 0));
    }

    Player* make_player(int64_t peer, int64_t seat, Vector2 at) {
        auto* player = object_cast<Player>(SceneRegistry::instantiate(Player::SCENE));
        player->network_id = peer;
        player->seat = seat;
        player->set_position(at);
        entities->add_child(player);
        host->session->actors.emplace_back(peer, ObjectRef<Player>(player));
        return player;
    }

    // A still sprite with its own steps off, as an idle prop keeps them.
    Node2D* add_still(Vector2 at, Node* under = nullptr) {
        auto* sprite = new Node2D();
        sprite->set_position(at);
        sprite->set_process(false);
        sprite->set_physics_process(false);
        (under ? under : entities)->add_child(sprite);
        return sprite;
    }

    // Puts the world in the host's tree with its replication, and makes the guest a loaded peer.
    void start() {
        host->tree->get_root()->add_child(world);
        host->session->world = world;
        replication = new Replication();
        world->add_child(replication);
        host->session->ready_peers.set(Variant(Session::HOST_PEER), true);
        host->session->ready_peers.set(Variant(guest_peer), true);
    }

    // Runs physics ticks until the host's replication has ticked `count` more times.
    void host_ticks(int count) {
        const int64_t until = replication->tick_count() + count;
        while (replication->tick_count() < until) frame();
        // What the tick sent is heard on the stranger's next poll.
        Clock::advance_manual(FRAME_USEC);
        guest->api.poll();
    }

    // The records of `id` in the motion batches heard so far, with the host time of each batch.
    std::vector<std::pair<double, Variant>> motion_of(const String& id) const {
        std::vector<std::pair<double, Variant>> out;
        for (const Array& call : guest->heard_of("_motion")) {
            const Dictionary batch = call[1].to_dictionary();
            if (const Variant* record = batch.find(Variant(id)))
                out.emplace_back(call[0].to_float(), *record);
        }
        return out;
    }

    Peer* host = nullptr;
    Stranger* guest = nullptr;
    int64_t guest_peer = 0;
    Node2D* world = nullptr;
    Node2D* entities = nullptr;
    Player* own = nullptr;
    Player* copy = nullptr;
    Replication* replication = nullptr;
};
