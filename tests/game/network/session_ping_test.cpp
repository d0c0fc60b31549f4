/*
 * Runs a host and one guest through a join and a start, then sends a map ping from each side and
 * compares the lists both atlases end up with. The atlases belong to the loaded worlds, so the
 * test looks them up only after both trees have left their pause.
 */
#include <gtest/gtest.h>

#include "game/network/session.h"
#include "game/world/world.h"
#include "game/world/world_map.h"
#include "tests/game/network/coop_fixture.h"

namespace {

class SessionPingTest : public CoopTest {
protected:
    // Null while the current scene is not a World, so a caller must check before use.
    static WorldMap* atlas_of(Peer& peer) {
        auto* world = dynamic_cast<World*>(peer.tree->get_current_scene());
        return world ? world->get_node_as<WorldMap>("WorldMap") : nullptr;
    }
};

}  // namespace

TEST_F(SessionPingTest, APingFromEitherSideShowsOnEveryPeersAtlas) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    ASSERT_EQ(host.session->host(0), OK);
    join(ash);
    ash.session->set_ready(true);
    ASSERT_TRUE(run_until([&] { return host.session->can_start(); }));
    host.session->start();
    ASSERT_TRUE(run_until([&] {
        return ash.session->playing && host.session->ready_peers.size() == 2 && !host.tree->is_paused() &&
               !ash.tree->is_paused();
    }));
    WorldMap* host_atlas = atlas_of(host);
    WorldMap* ash_atlas = atlas_of(ash);
    ASSERT_TRUE(host_atlas && ash_atlas);

    // The guest's request goes by the host to everyone, the guest included; the host's too.
    ash_atlas->request_ping(Vector2(300, -200));
    ASSERT_TRUE(run_until([&] { return host_atlas->pings.size() == 1 && ash_atlas->pings.size() == 1; }));
    EXPECT_EQ(host_atlas->pings[0].position, Vector2(300, -200));
    EXPECT_EQ(ash_atlas->pings[0].position, Vector2(300, -200));
    wait_ms(WorldMap::PING_GAP_MS);
    host_atlas->request_ping(Vector2(9000, 0));
    ASSERT_TRUE(run_until([&] { return host_atlas->pings.size() == 2 && ash_atlas->pings.size() == 2; }));
    // The x of 9000 arrives cut to 4096, while the y of 0 is unchanged.
    EXPECT_EQ(ash_atlas->pings[1].position, Vector2(4096, 0));
    // Gives a ping delivered twice the time to show up as a third entry.
    frames(5);
    EXPECT_EQ(host_atlas->pings.size(), 2u);
    EXPECT_EQ(ash_atlas->pings.size(), 2u);
}
