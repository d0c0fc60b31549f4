#pragma once

#include <gtest/gtest.h>

#include <limits>

#include "game/actors/player.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/props/resource_pile.h"
#include "tests/game/network/coop_fixture.h"

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A guest's session with the real world, in a run whose host is a stranger sending replication's
// messages by hand, as a hostile host could.
class ReplicationClientFixture : public CoopTest {
protected:
    void SetUp() override {
        CoopTest::SetUp();
        guest_and_stranger_host(guest, host);
        host->speaks({"_state_update", "_end"});
        host->speaks("_motion", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE, Replication::MOTION_CHANNEL);
        host->speaks("_fx", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE, Replication::FX_CHANNEL);
        host->speaks("_command", MultiplayerPeer::TRANSFER_MODE_RELIABLE, 2);
        id = launch_under_stranger(*guest, *host);
        ASSERT_NE(id, 0);
        replication = guest->session->world->get_node_as<Replication>("Replication");
        ASSERT_NE(replication, nullptr);
        own = guest->session->actors[1].second.get();
    }

    // The least full record of an entity the guest already has.
    static Dictionary still(const Variant& root = Variant()) {
        return Dictionary{{"state", Dictionary()},
                          {"baseline", Dictionary()},
                          {"motion", Array{root, Array(), Dictionary(), Variant()}},
                          {"factory", int64_t(-1)}};
    }
    // An initial update that keeps every id the guest tracks, with `extra` spawns added.
    Dictionary everything_but(const String& left_out) const {
        Dictionary spawns;
        for (const String& net_id : replication->tracked_ids())
            if (net_id != left_out) spawns.set(Variant(net_id), still());
        return spawns;
    }
    void update(double time, const Dictionary& spawns, const Dictionary& changes = Dictionary(),
                const Array& removed = Array(), bool initial = false, int64_t realm = 0) {
        EXPECT_EQ(host->api.rpc_id(id, StringName("_state_update"),
                                   Array{time, spawns, changes, removed, realm, initial}),
                  OK);
        frames(2);
    }
    void motion(double time, const Dictionary& batch) {
        EXPECT_EQ(host->api.rpc_id(id, StringName("_motion"), Array{time, batch}), OK);
    }
    static Array record_at(Vector2 at) { return Array{at, Array(), Dictionary(), Variant()}; }
    // The first tracked pile of the generated world, its id and itself.
    String pile_id() const {
        for (const String& net_id : replication->tracked_ids())
            if (dynamic_cast<ResourcePile*>(replication->tracked(net_id))) return net_id;
        return String();
    }

    Peer* guest = nullptr;
    Stranger* host = nullptr;
    int64_t id = 0;
    Replication* replication = nullptr;
    Player* own = nullptr;
};

using ReplicationClientState = ReplicationClientFixture;
using ReplicationClientMotion = ReplicationClientFixture;
using ReplicationClientHostile = ReplicationClientFixture;
